# Everything that differs between a development build and a real one, and the few values that are ours to choose.
# Change a setting with
#   cmake --preset release -DKIV_NAME=value
# All but the three that sign the build are compiled in. docs/security.md says what else decides whom the setup trusts.

# The version of the shipped files, and the seven hexadecimal digits that name their revision in every log line.
kiv_setting(KIV_VERSION_MAJOR NUMBER 1)
kiv_setting(KIV_VERSION_MINOR NUMBER 0)
kiv_setting(KIV_BUILD_NUMBER NUMBER 1)
kiv_setting(KIV_REVISION TEXT "0000000")

# Who signs the programs and modules (PEM files), and who stamps the time: the address of an RFC 3161 server, or the
# stem of a .pem and .key pair.
kiv_setting(KIV_SIGNING_CERTIFICATE BUILD ${KIV_KEYS}/signer.pem)
kiv_setting(KIV_SIGNING_KEY BUILD ${KIV_KEYS}/signer.key)
kiv_setting(KIV_TIME_STAMPER BUILD ${KIV_KEYS}/time_stamper)

# The signers whose code the setup loads and runs: the SHA-256 digest of each one's certificate.
kiv_certificate_digest(${KIV_SIGNING_CERTIFICATE} signer)
kiv_setting(KIV_PINNED_SIGNERS BYTES ${signer})

# HTTPS servers are trusted by Windows' certificate store, and by the authorities of this PEM file. Only a build that
# signs with its development key trusts its development authority by default.
set(authority "")
if(KIV_SIGNING_KEY STREQUAL "${KIV_KEYS}/signer.key")
  set(authority ${KIV_KEYS}/authority.pem)
endif()
kiv_setting(KIV_EXTRA_CA_FILE FILE "${authority}")

# The 24 characters that encipher the machine id's store file. All programs that share the id need the same.
kiv_setting(KIV_MACHINE_ID_STORE_KEY TEXT "Wq3#Lm7!rZ2&vN5^kE8*pT1~")

# The sixteen keys, all of one length, that scramble log messages. Logs are read back with the same ones.
string(JOIN " " keys
       d77252789ddc3f4baf38cc9597fd9f2a9b88dcd9812598c1 fa248a30ca1df8c5294797c2792838d9362ff48678a2b2b4
       83c3ba3c79679aea4514de591837a770edac652ed292d024 2b0d1e68c8975874fa336ed24ff04d3bc6318e40ed4e271f
       5b24e999f4fbb3bdbc27dab3e9f047ccad618a3fd82efb8e 3dce603788212a22a3e31a0c07f7c3fc1250f15f7733f425
       5c59dc7675e48bb3b37633b181e0a8a72d94a41525720d24 0052bdbbee47a781fa43ea39bf88e54f1badd0f182142439
       14dfadd7a2d02cc5baf240a97bc00d6afb6d962acb43ccfb 22e9147635de78199a5e060f7f46e040e4e92dc80d4b6968
       af2662b846809e71baf34efbb018ac261b0580585804b8b1 5cf273a3b4e3d349b6e100521ca15bbd71f2dd7ca5b874dd
       75a1c0618943a89df4743a375a14de517ae1e6d1adb64c79 e82a8fc2d697ca4f22fbc2232a47d93e7c1e80f4b53fe222
       c90eae2897a06e7ef94225aeea294baadb493bfc353c4e86 9e819fba0d46a5e47f61ae2151a15dce97bb84e13986e3d4)
kiv_setting(KIV_LOG_SCRAMBLE_KEYS BYTES "${keys}")

# The server of the programs that the "package" action downloads, unless their package data names another.
kiv_development_port(5 port)
kiv_setting(KIV_PACKAGE_HOST WIDE_TEXT "packages.localhost:${port}")

# The interface: the origin from which its page is served, the 15 characters of setuphtml.zip's password, and the 255
# bytes that language files are scrambled with. The last two only keep out a casual look.
kiv_setting(KIV_PAGE_ORIGIN WIDE_TEXT "http://setup.kiv.invalid/")
kiv_setting(KIV_HTML_PACKAGE_PASSWORD TEXT "development-zip")
string(RANDOM LENGTH 510 ALPHABET 0123456789ABCDEF RANDOM_SEED 1033 table)
kiv_setting(KIV_LANGUAGE_SCRAMBLE_TABLE BYTES ${table})
# The largest entry of setuphtml.zip, unpacked, and the largest page or script once translated, that the page is served;
# a larger one is refused. Each served entry is held in memory whole.
kiv_setting(KIV_PAGE_ENTRY_LIMIT NUMBER 16777216)
# The largest language file that is unpacked from setuphtml.zip or read; a larger one is refused as damaged. Real ones
# are well below 1 MiB, and one is held in memory whole once it is used.
kiv_setting(KIV_LANGUAGE_FILE_LIMIT NUMBER 16777216)
# The most that all language files of setuphtml.zip together unpack to; a package that holds more is refused as damaged.
kiv_setting(KIV_LANGUAGE_FILES_TOTAL_LIMIT NUMBER 67108864)
# The most characters that one translated text comes to, with the texts that it names and the values of its
# parameters; a longer one is refused (0xE0010186) as it grows, and the token is shown instead.
kiv_setting(KIV_TRANSLATED_TEXT_LIMIT NUMBER 1048576)
# What one call of the page's `app.SendMessage` may carry: the most values in its array, those of inner arrays counted,
# and the most characters of all its texts together. A larger call is refused before it is copied, and answered as
# failed (0xE0010186).
kiv_setting(KIV_PAGE_CALL_VALUES_LIMIT NUMBER 4096)
kiv_setting(KIV_PAGE_CALL_CHARACTERS_LIMIT NUMBER 1048576)
# The most characters that the page's calls which wait for a thread of the window or run on one may hold together,
# their names counted and a few for each call. A call that would pass it is answered at once as failed (0xE0010186), so
# a page that sends calls in a loop, or calls that the engine holds, cost memory within this bound.
kiv_setting(KIV_PAGE_WAITING_CHARACTERS_LIMIT NUMBER 16777216)

# The domains of the servers that publish updates, each with an optional port. A product's name and a dot go in front.
# Control files come from the first, or else the second, and the packages that they name from the third.
kiv_development_port(0 port)
kiv_setting(KIV_UPDATE_DOMAIN WIDE_TEXT "update.localhost:${port}")
kiv_development_port(1 port)
kiv_setting(KIV_BACKUP_DOMAIN WIDE_TEXT "backup.localhost:${port}")
kiv_development_port(2 port)
kiv_setting(KIV_DOWNLOAD_DOMAIN WIDE_TEXT "download.localhost:${port}")

# What the control files and update packages from those servers may become (docs/security.md lists them). The files of
# one update package decode to no more than so many bytes together, nor to more than the free space of the disk that
# they go to: a larger package is refused before any of it is written. A file is decoded in pieces, but the dictionary
# of an LZMA2 one is held whole: one larger than its limit is not taken, and a file whose data needs more fails. The
# files of a package are decoded at once on as many threads as there are processors, as long as the memory that their
# decoders may hold together stays within its limit. A control file, or all those that one reader loads, may list no
# more packages than its limit; real ones list one for each component. The directory of an update package and each list
# of a control file are bzip2, of which a few bytes can stand for gigabytes: one that decodes to more than its limit is
# refused as damaged.
kiv_setting(KIV_UPDATE_PACKAGE_TOTAL_LIMIT NUMBER 4294967295)
kiv_setting(KIV_UPDATE_PACKAGE_DICTIONARY_LIMIT NUMBER 67108864)
kiv_setting(KIV_UPDATE_PACKAGE_DECODE_MEMORY_LIMIT NUMBER 272629760)
kiv_setting(KIV_CONTROL_FILE_ENTRY_LIMIT NUMBER 16384)
kiv_setting(KIV_DECODED_LIST_LIMIT NUMBER 67108864)

# Where statistics and requested logs go, with an optional port; with an empty host nothing is sent. The text is shared
# with that host, and signs each form.
kiv_development_port(3 port)
kiv_setting(KIV_STATISTICS_HOST WIDE_TEXT "statistics.localhost:${port}")
kiv_setting(KIV_STATISTICS_SIGNING_TEXT TEXT "development-statistics-signing-text-000")

# Where crash reports go; with an empty host nothing is sent. A real build uses port 80.
kiv_development_port(4 port)
kiv_setting(KIV_CRASH_HOST WIDE_TEXT "crash.localhost")
kiv_setting(KIV_CRASH_PORT NUMBER ${port})

# What a server or the network between may take of each request (net/http/limits.cpp; docs/security.md lists them):
# a request that receives fewer than so many bytes a second for so many seconds is given up, as is one whose host
# has not taken the connection within the connect time, one that lasts longer than its own whole time, and one whose
# header block or kept answer grows beyond its size. Uploads may wait longer for a server that is still taking in what
# they sent. A package's control file gives its size; one without, such as the program of the package action, may
# not grow beyond a size that no real program reaches. Times are in seconds, sizes in bytes.
kiv_setting(KIV_HTTP_STALL_BYTES_PER_SECOND NUMBER 1)
kiv_setting(KIV_HTTP_STALL_SECONDS NUMBER 60)
kiv_setting(KIV_HTTP_UPLOAD_STALL_SECONDS NUMBER 120)
kiv_setting(KIV_HTTP_CONNECT_SECONDS NUMBER 30)
kiv_setting(KIV_HTTP_HEADER_BYTES NUMBER 262144)
kiv_setting(KIV_HTTP_CONTROL_FILE_SECONDS NUMBER 600)
kiv_setting(KIV_HTTP_CONTROL_FILE_BYTES NUMBER 16777216)
kiv_setting(KIV_HTTP_PACKAGE_SECONDS NUMBER 21600)
kiv_setting(KIV_HTTP_PACKAGE_BYTES NUMBER 4294967295)
kiv_setting(KIV_HTTP_STATISTICS_SECONDS NUMBER 120)
kiv_setting(KIV_HTTP_UPLOAD_SECONDS NUMBER 3600)
kiv_setting(KIV_HTTP_CRASH_CHECK_SECONDS NUMBER 20)
kiv_setting(KIV_HTTP_CRASH_CHECK_BYTES NUMBER 4194304)
kiv_setting(KIV_HTTP_ANSWER_BYTES NUMBER 65536)

# The public half (PEM) of the 2048-bit RSA key that seals the bootstrap's hidden log messages.
kiv_setting(KIV_SEALING_KEY_FILE FILE ${KIV_KEYS}/sealing.pub)

# How deeply objects and arrays may nest in the JSON texts that the setup reads. A deeper text is refused, so that no
# text can use up a thread's stack.
kiv_setting(KIV_JSON_MAX_DEPTH NUMBER 256)

# The most numbered files that a RollingFile appender of the logs may keep (its FilesCount). Each roll renames all that
# it keeps, so a larger count fails its section.
kiv_setting(KIV_LOG_ROLLED_FILES_LIMIT NUMBER 500)

# The sixteen bytes that every new GUID is combined with, so that the time and the network address of the machine that
# made it do not stand in it as they are. Any value keeps GUIDs unique, and every file of one build shares it.
kiv_setting(KIV_GUID_MASK BYTES "6B D2 19 8E 47 A3 0C F5 2A 91 E8 3D 74 BF 56 C0")
