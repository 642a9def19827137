# kiv_setting(KIV_SOME_NAME TYPE default) declares a cache variable. Tests and tools find its value in
# generated/settings.json, and C++ finds it as kSettingSomeName in "settings.h":
#
#   NUMBER     uint32_t
#   TEXT       char[]
#   WIDE_TEXT  wchar_t[]
#   BYTES      uint8_t[], from hexadecimal digits; anything between them is ignored
#   FILE       char[], the content of the named file, or empty without a name
#   BUILD      nothing: only the build uses it
function(kiv_setting name type default)
  # A setting that nobody changed follows its default.
  if(NOT DEFINED CACHE{${name}} OR (DEFINED ${name}_DEFAULT AND "${${name}}" STREQUAL "${${name}_DEFAULT}"))
    set(${name} "${default}" CACHE STRING "See cmake/settings.cmake" FORCE)
  endif()
  set(${name}_DEFAULT "${default}" CACHE INTERNAL "")
  set_property(GLOBAL APPEND PROPERTY KIV_SETTINGS ${name})
  set_property(GLOBAL PROPERTY ${name}_TYPE ${type})
endfunction()

function(_kiv_quote text out)
  string(REGEX REPLACE "([\\\\\"])" "\\\\\\1" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(_kiv_constant_name name out)
  set(constant kSetting)
  string(REGEX MATCHALL "_[^_]+" words ${name})
  foreach(word ${words})
    string(SUBSTRING ${word} 1 1 initial)
    string(SUBSTRING ${word} 2 -1 rest)
    string(TOLOWER "${rest}" rest)
    string(APPEND constant ${initial} ${rest})
  endforeach()
  set(${out} ${constant} PARENT_SCOPE)
endfunction()

function(_kiv_definition name out)
  get_property(type GLOBAL PROPERTY ${name}_TYPE)
  _kiv_constant_name(${name} constant)
  set(value "${${name}}")
  if(type STREQUAL "FILE" AND value)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${value})
    file(READ ${value} value)
  endif()
  _kiv_quote("${value}" quoted)

  if(type STREQUAL "NUMBER")
    set(definition "uint32_t ${constant} = ${value}")
  elseif(type STREQUAL "TEXT" OR type STREQUAL "FILE")
    set(definition "char ${constant}[] = ${quoted}")
  elseif(type STREQUAL "WIDE_TEXT")
    set(definition "wchar_t ${constant}[] = L${quoted}")
  elseif(type STREQUAL "BYTES")
    string(REGEX MATCHALL "[0-9A-Fa-f][0-9A-Fa-f]" bytes "${value}")
    list(JOIN bytes ", 0x" bytes)
    set(definition "uint8_t ${constant}[] = {0x${bytes}}")
  elseif(type STREQUAL "BUILD")
    set(${out} "" PARENT_SCOPE)
    return()
  else()
    message(FATAL_ERROR "${name} has the unknown type ${type}")
  endif()
  set(${out} "inline constexpr ${definition};\n" PARENT_SCOPE)
endfunction()

function(kiv_write_settings)
  set(header "#pragma once\n\n// Generated from cmake/settings.cmake.\n\n#include <cstdint>\n\n")
  set(json "{}")
  get_property(names GLOBAL PROPERTY KIV_SETTINGS)
  foreach(name ${names} KIV_LIBRARIES)
    _kiv_quote("${${name}}" quoted)
    string(JSON json SET "${json}" ${name} "${quoted}")
  endforeach()
  foreach(name ${names})
    _kiv_definition(${name} definition)
    string(APPEND header "${definition}")
  endforeach()
  file(CONFIGURE OUTPUT generated/settings.h CONTENT "@header@" @ONLY)
  file(CONFIGURE OUTPUT generated/settings.json CONTENT "@json@\n" @ONLY)
endfunction()

# The first of ten loopback ports that are this build tree's own, so that two trees can test at the same time. By
# default they come from a hash of the build folder, below the ports that the kernel hands out by itself; the cache
# variable KIV_FIRST_PORT moves them (docs/development.md).
string(SHA256 digest "${PROJECT_BINARY_DIR}")
string(SUBSTRING ${digest} 0 6 digest)
math(EXPR hashed_port "10000 + 0x${digest} % 2000 * 10")
set(KIV_FIRST_PORT ${hashed_port} CACHE STRING "The first of the build tree's ten loopback ports")
if(NOT KIV_FIRST_PORT MATCHES "^[0-9]+$" OR KIV_FIRST_PORT LESS 1024 OR KIV_FIRST_PORT GREATER 65526)
  message(FATAL_ERROR "KIV_FIRST_PORT is ${KIV_FIRST_PORT}: it must be a number from 1024 to 65526, the first of ten "
                      "ports that nothing else uses")
endif()

function(kiv_development_port index out)
  math(EXPR port "${KIV_FIRST_PORT} + ${index}")
  set(${out} ${port} PARENT_SCOPE)
endfunction()
