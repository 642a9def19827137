# The kinds of target. docs/development.md shows them in use.

# Adds every folder at or below this one that has a CMakeLists.txt.
function(kiv_add_folders top)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${top}/CMakeLists.txt)
  foreach(list ${lists})
    cmake_path(GET list PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# kiv_library(FOLDER [LINK libraries]): the static library kiv_FOLDER, of every source below the folder. A main.cpp is
# left out: it is the start-up file of a program or module.
function(kiv_library folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(kiv_${folder} STATIC ${sources})
    target_link_libraries(kiv_${folder} PUBLIC ${arg_LINK})
  else()
    add_library(kiv_${folder} INTERFACE)
    target_link_libraries(kiv_${folder} INTERFACE ${arg_LINK})
  endif()
endfunction()

function(_kiv_add_resources target file_name file_type)
  set(stem ${CMAKE_CURRENT_BINARY_DIR}/${target})
  if(NOT DEFINED arg_BUILD)
    set(arg_BUILD ${KIV_BUILD_NUMBER})
  endif()
  if(arg_RUN_AS)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/program.manifest.in ${stem}.manifest @ONLY)
    string(APPEND further_resources "1 24 \"${stem}.manifest\"\n")
  endif()
  if(arg_ICON)
    cmake_path(ABSOLUTE_PATH arg_ICON)
    string(APPEND further_resources "1 ICON \"${arg_ICON}\"\n")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${stem}.rc @ONLY)
  target_sources(${target} PRIVATE ${stem}.rc)
endfunction()

function(_kiv_binary target suffix file_type)
  cmake_parse_arguments(PARSE_ARGV 3 arg "UNSIGNED;GUI" "INTO;DESCRIPTION;BUILD;RUN_AS;ICON" "SOURCES;LINK;DEFINE")
  if(NOT arg_INTO)
    set(arg_INTO bin)
  endif()
  target_sources(${target} PRIVATE ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LINK})
  target_compile_definitions(${target} PRIVATE ${arg_DEFINE})
  if(arg_GUI)
    target_link_options(${target} PRIVATE -mwindows)
  endif()
  if(arg_DESCRIPTION)
    _kiv_add_resources(${target} ${target}${suffix} ${file_type})
  endif()

  if(arg_UNSIGNED)
    set(linked ${PROJECT_BINARY_DIR}/${arg_INTO})
  else()
    set(linked ${PROJECT_BINARY_DIR}/symbols/${arg_INTO})
    kiv_sign_into(${target} ${PROJECT_BINARY_DIR}/${arg_INTO}/${target}${suffix})
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${linked})
endfunction()

# kiv_program(NAME SOURCES files [LINK libraries] [DEFINE macros] [options]): build/bin/NAME.exe, stripped and signed.
# It starts in wmain. The options:
#
#   GUI               it starts in wWinMain and has no console
#   UNSIGNED          it is left as linked
#   INTO folder       another folder of the build tree than bin
#   DESCRIPTION text  a version resource, and with it:
#     BUILD number      another build number than the setting's
#     RUN_AS level      a manifest that asks for asInvoker or requireAdministrator
#     ICON file         its icon
function(kiv_program name)
  add_executable(${name})
  target_link_options(${name} PRIVATE -municode)
  _kiv_binary(${name} .exe 1 ${ARGN})
endfunction()

# kiv_module(NAME ...): the same for NAME.dll. One of its sources is the .def file that lists its exports.
function(kiv_module name)
  add_library(${name} SHARED)
  _kiv_binary(${name} .dll 2 ${ARGN})
endfunction()
