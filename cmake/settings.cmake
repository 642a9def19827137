# Everything that differs between a development build and a real one. Change a setting with
#   cmake --preset release -DKIV_NAME=value
# All of them are compiled in: nothing at run time can change whom the setup trusts.

# The version of the shipped files, and the seven characters that name their revision in every log line.
kiv_setting(KIV_VERSION_MAJOR NUMBER 1)
kiv_setting(KIV_VERSION_MINOR NUMBER 0)
kiv_setting(KIV_BUILD_NUMBER NUMBER 1)
kiv_setting(KIV_REVISION TEXT "develop")

# Who signs the programs and modules (PEM files), and who stamps the time: the address of an RFC 3161 server, or the
# stem of a .pem and .key pair.
kiv_setting(KIV_SIGNING_CERTIFICATE BUILD ${KIV_KEYS}/signer.pem)
kiv_setting(KIV_SIGNING_KEY BUILD ${KIV_KEYS}/signer.key)
kiv_setting(KIV_TIME_STAMPER BUILD ${KIV_KEYS}/time_stamper)

# The signers whose code the setup loads and runs: the SHA-256 digest of each one's certificate.
kiv_certificate_digest(${KIV_SIGNING_CERTIFICATE} signer)
kiv_setting(KIV_PINNED_SIGNERS BYTES ${signer})
