if(NOT MINGW OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(FATAL_ERROR "Kiv Setup is built for 32-bit Windows with MinGW-w64: use ./dev build, or a preset.")
endif()

option(KIV_CHECKED "Trap undefined behaviour and check the standard library's preconditions" OFF)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)
set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES OFF)

# ccache sees paths relative to the checkout, so that all checkouts of a machine share their objects.
set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 ccache)

add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601)
set(options
    -O2 -g1 -Wall -Wextra -Werror -Wno-missing-field-initializers -fstack-protector-strong
    -msse2 -mfpmath=sse # The x87 unit would change printed digits.
    -mincoming-stack-boundary=2 # Windows aligns the stack to 4 bytes only.
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=../=)
if(KIV_CHECKED)
  list(APPEND options -fsanitize=undefined -fsanitize-undefined-trap-on-error -D_GLIBCXX_ASSERTIONS)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${options}>")
add_link_options(-static -fstack-protector-strong LINKER:--dynamicbase,--nxcompat)
include_directories(src ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

# Debian's own interpreter, which has Debian's Python packages.
set(KIV_PYTHON env PYTHONPATH=${PROJECT_SOURCE_DIR} /usr/bin/python3)
