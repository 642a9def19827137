# A build tree makes its own development keys. The settings point to them unless they are given real ones.
set(KIV_KEYS ${PROJECT_BINARY_DIR}/keys)
execute_process(COMMAND ${KIV_PYTHON} -m tools.certificates ${KIV_KEYS} COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS tools/certificates.py)

# The SHA-256 digest of the first certificate in a PEM file, in hexadecimal.
function(kiv_certificate_digest file out)
  execute_process(COMMAND openssl x509 -in ${file} -noout -fingerprint -sha256
                  OUTPUT_VARIABLE line OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE ".*=|:" "" digest "${line}")
  set(${out} ${digest} PARENT_SCOPE)
endfunction()

# After each link, writes a stripped and signed copy of the target. The file with the symbols stays for addr2line.
function(kiv_sign_into target file)
  add_custom_command(
    TARGET ${target} POST_BUILD BYPRODUCTS ${file} VERBATIM
    COMMAND ${CMAKE_STRIP} -o $<TARGET_FILE:${target}>.stripped $<TARGET_FILE:${target}>
    COMMAND ${KIV_PYTHON} -m tools.signing --certificate ${KIV_SIGNING_CERTIFICATE} --key ${KIV_SIGNING_KEY}
            --time-stamper ${KIV_TIME_STAMPER} $<TARGET_FILE:${target}>.stripped ${file}
    COMMAND ${CMAKE_COMMAND} -E rm $<TARGET_FILE:${target}>.stripped)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${KIV_SIGNING_CERTIFICATE})
endfunction()
