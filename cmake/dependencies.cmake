# The outside libraries, as the targets kiv_dep_NAME. tools/workbench/dependencies.py builds them into the cache.
execute_process(COMMAND ${KIV_PYTHON} -m tools.workbench.dependencies
                OUTPUT_VARIABLE KIV_LIBRARIES OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

function(kiv_dependency name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ARCHIVES;LINK;DEFINE")
  list(TRANSFORM arg_ARCHIVES REPLACE ".+" "${KIV_LIBRARIES}/lib/lib\\0.a")
  add_library(kiv_dep_${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(kiv_dep_${name} INTERFACE ${arg_ARCHIVES} ${arg_LINK})
  target_compile_definitions(kiv_dep_${name} INTERFACE ${arg_DEFINE})
endfunction()

include_directories(SYSTEM ${KIV_LIBRARIES}/include)

kiv_dependency(zlib LINK z)
kiv_dependency(minizip ARCHIVES minizip LINK kiv_dep_zlib)
kiv_dependency(bzip2 ARCHIVES bz2 DEFINE BZ_EXPORT) # Without it, bzlib.h declares function pointers.
kiv_dependency(lzma ARCHIVES lzmadec)
kiv_dependency(openssl ARCHIVES ssl crypto LINK ws2_32)
# What libcurl takes from bcrypt.dll and crypt32.dll is bound late, by src/system/imports/, so that neither library is
# searched for beside a program. libcurl comes after our libraries on the link line, so those are asked for first.
kiv_dependency(curl ARCHIVES curl LINK kiv_dep_openssl kiv_dep_zlib kiv_system DEFINE CURL_STATICLIB)
target_link_options(kiv_dep_curl INTERFACE -Wl,-u,_BCryptGenRandom@16 -Wl,-u,__imp__CertOpenSystemStoreW@8)
kiv_dependency(gtest ARCHIVES gtest)
kiv_dependency(json)
