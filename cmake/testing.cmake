enable_testing()

# Registers one CTest test. Its labels are the names of its folders, and the target tests-LABEL builds what it needs.
function(_kiv_add_test name folder targets)
  file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR}/tests ${folder})
  string(REPLACE "/" ";" labels ${path})
  add_test(NAME ${path}/${name} COMMAND ${ARGN} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  math(EXPR last_resort "${arg_TIMEOUT} + 60")
  set_tests_properties(${path}/${name} PROPERTIES LABELS "${labels}" TIMEOUT ${last_resort}
                                                  ENVIRONMENT KIV_BUILD=${PROJECT_BINARY_DIR})
  foreach(label ${labels})
    if(NOT TARGET tests-${label})
      add_custom_target(tests-${label})
    endif()
    if(targets)
      add_dependencies(tests-${label} ${targets})
    endif()
  endforeach()
endfunction()

# Test code is compiled quickly rather than well.
function(_kiv_test_program name)
  kiv_program(${name} UNSIGNED INTO tests SOURCES ${ARGN} LINK kiv_support ${arg_LINK})
  target_compile_options(${name} PRIVATE -O0)
endfunction()

function(_kiv_tests_of folder)
  set(targets ${arg_DEPENDS})
  file(GLOB probes CONFIGURE_DEPENDS ${folder}/*_probe.cpp)
  foreach(probe ${probes})
    cmake_path(GET probe STEM name)
    _kiv_test_program(${name} ${probe})
    list(APPEND targets ${name})
  endforeach()

  file(GLOB scripts CONFIGURE_DEPENDS ${folder}/test_*.py)
  foreach(script ${scripts})
    cmake_path(GET script FILENAME name)
    _kiv_add_test(${name} ${folder} "${targets}" ${KIV_PYTHON} -m pytest --time-limit=${arg_TIMEOUT} ${script})
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  if(sources)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${folder})
    string(REPLACE "/" "_" name ${name}_tests)
    _kiv_test_program(${name} ${sources} ${arg_SOURCES} $<TARGET_OBJECTS:kiv_test_main>)
    if(arg_DISPLAY)
      set(display --xvfb)
    endif()
    _kiv_add_test(${name}.exe ${folder} "${targets};${name}"
                  ${KIV_PYTHON} -m tools.wine ${display} --timeout ${arg_TIMEOUT} $<TARGET_FILE:${name}>)
  endif()
  set_property(GLOBAL APPEND PROPERTY KIV_REGISTERED_TESTS ${scripts} ${sources})

  file(GLOB children LIST_DIRECTORIES true ${folder}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND NOT child MATCHES "__pycache__$" AND NOT EXISTS ${child}/CMakeLists.txt)
      _kiv_tests_of(${child})
    endif()
  endforeach()
endfunction()

# kiv_tests([LINK libraries] [DEPENDS targets] [SOURCES fixtures] [DISPLAY] [TIMEOUT seconds]) registers the tests of
# this folder, and of those below it that have no CMakeLists.txt of their own. In each folder:
#
#   *_test.cpp   become one GoogleTest program, with the SOURCES, run in a prefix of its own (under Xvfb with DISPLAY)
#   test_*.py    are each run by pytest
#   *_probe.cpp  each become a program in build/tests for those to drive
function(kiv_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "DISPLAY" "TIMEOUT" "LINK;DEPENDS;SOURCES")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 600)
  endif()
  _kiv_tests_of(${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

function(kiv_check_all_tests_are_registered)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS tests/*_test.cpp tests/test_*.py)
  get_property(registered GLOBAL PROPERTY KIV_REGISTERED_TESTS)
  list(REMOVE_ITEM tests ${registered})
  if(tests)
    message(FATAL_ERROR "No kiv_tests() covers ${tests}")
  endif()
endfunction()

# kiv_benchmark(NAME [LINK libraries] [DEPENDS targets]): bench/NAME.cpp, if there is one, becomes
# build/bench/NAME_bench.exe. ./dev bench runs bench/NAME.py if there is one, and else that program.
function(kiv_benchmark name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;DEPENDS")
  add_custom_target(bench-${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    kiv_program(${name}_bench UNSIGNED INTO bench SOURCES ${name}.cpp LINK ${arg_LINK})
    list(APPEND arg_DEPENDS ${name}_bench)
  endif()
  if(arg_DEPENDS)
    add_dependencies(bench-${name} ${arg_DEPENDS})
  endif()
endfunction()
