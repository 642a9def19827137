"""Static Windows builds of the libraries that Debian has only for Linux, made from Debian's source packages."""

import os
import shutil
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from tools.workbench import debian
from tools.workbench.cache import entry
from tools.workbench.shell import CHECKOUT, quietly, say

HOST = "i686-w64-mingw32"
C_COMPILER = f"{HOST}-gcc-posix"
FLAGS = ["-O2", "-msse2", "-mfpmath=sse", "-fstack-protector-strong"]
JOBS = f"-j{os.cpu_count()}"

# The machine's own builds of these sources. When one is updated, ours is built again.
VERSIONED_BY = ["g++-mingw-w64-i686-posix", "libz-mingw-w64-dev", "googletest", "openssl", "bzip2"]
# Sources that the machine need not have installed: the version that its lists offer stands for the source's.
OFFERED = ["curl", "7zip"]

OPENSSL_OPTIONS = ("mingw no-shared no-pinshared no-tests no-module no-dso no-engine no-legacy no-autoload-config "
                   "--libdir=lib --openssldir=C:/Windows/System32/kiv-no-openssl-files").split()
CURL_OPTIONS = ["-DBUILD_SHARED_LIBS=OFF", "-DBUILD_TESTING=OFF", "-DHTTP_ONLY=ON", "-DCURL_USE_OPENSSL=ON",
                "-DOPENSSL_USE_STATIC_LIBS=ON", "-DENABLE_UNICODE=ON", "-DCURL_USE_LIBSSH2=OFF", "-DCURL_USE_LIBPSL=OFF",
                "-DCURL_CA_BUNDLE=none", "-DCURL_CA_PATH=none", f"-DZLIB_LIBRARY=/usr/{HOST}/lib/libz.a",
                f"-DZLIB_INCLUDE_DIR=/usr/{HOST}/include", "-DCMAKE_EXE_LINKER_FLAGS=-static"]


def _cmake(source, scratch, prefix, *options):
    quietly("cmake", "-S", source, "-B", scratch, "-GNinja", f"--toolchain={CHECKOUT}/cmake/toolchain.cmake",
            "-DCMAKE_BUILD_TYPE=None", f"-DCMAKE_C_FLAGS={' '.join(FLAGS)}", f"-DCMAKE_CXX_FLAGS={' '.join(FLAGS)}",
            f"-DCMAKE_INSTALL_PREFIX={prefix}", f"-DCMAKE_FIND_ROOT_PATH={prefix}", *options)
    quietly("ninja", "-C", scratch, "install")


def _archive(name, folder, sources, headers, prefix, include=""):
    quietly(C_COMPILER, *FLAGS, "-c", *(f"{source}.c" for source in sources), cwd=folder)
    quietly(f"{HOST}-ar", "rcs", prefix / f"lib/lib{name}.a", *(f"{source}.o" for source in sources), cwd=folder)
    (prefix / "include" / include).mkdir(exist_ok=True)
    for header in headers:
        shutil.copy(folder / f"{header}.h", prefix / "include" / include)


def _openssl_and_curl(trees, scratch, prefix):
    openssl = trees["openssl"]
    # Debian's position-independent assembly is for ELF only.
    quietly("patch", "-p1", "--reverse", "--input=debian/patches/pic.patch", cwd=openssl)
    quietly("./Configure", *OPENSSL_OPTIONS, f"--prefix={prefix}", f"--cross-compile-prefix={HOST}-", "CC=gcc-posix",
            *FLAGS, cwd=openssl)
    quietly("make", JOBS, "build_libs", cwd=openssl)
    quietly("make", "install_dev", cwd=openssl)
    _cmake(trees["curl"], scratch / "curl-build", prefix, *CURL_OPTIONS)


def _small_libraries(trees, scratch, prefix):
    _archive("bz2", trees["bzip2"], "blocksort huffman crctable randtable compress decompress bzlib".split(), ["bzlib"],
             prefix)
    _archive("lzmadec", trees["7zip"] / "C", ["LzmaDec", "Lzma2Dec"], ["7zTypes", "LzmaDec", "Lzma2Dec"], prefix)
    minizip = trees["zlib"] / "contrib/minizip"
    # As it comes, unzip.c switches its own decryption off.
    unzip = minizip / "unzip.c"
    unzip.write_bytes(unzip.read_bytes().replace(b"#define NOUNCRYPT", b""))
    _archive("minizip", minizip, ["unzip", "ioapi"], ["unzip", "ioapi"], prefix, include="minizip")
    _cmake("/usr/src/googletest", scratch / "googletest-build", prefix, "-DBUILD_GMOCK=OFF", "-DCMAKE_CXX_STANDARD=20")
    (prefix / "include/nlohmann").symlink_to("/usr/include/nlohmann")


def _build(prefix):
    say("Cross-building OpenSSL, libcurl and the other libraries (once, about three minutes)")
    (prefix / "lib").mkdir()
    (prefix / "include").mkdir()
    with tempfile.TemporaryDirectory() as name, ThreadPoolExecutor() as pool:
        scratch = Path(name)
        trees = debian.unpack_sources(["openssl", "curl", "zlib", "bzip2", "7zip"], scratch)
        (prefix / "VERSIONS").write_text("".join(f"{tree.name}\n" for tree in trees.values()))
        for job in [pool.submit(build, trees, scratch, prefix) for build in (_openssl_and_curl, _small_libraries)]:
            job.result()


def prefix():
    """The folder with include/, lib/ and bin/curl.exe."""
    key = ([debian.version(package) for package in VERSIONED_BY], list(debian.offered_versions(OFFERED).values()), FLAGS,
           OPENSSL_OPTIONS, CURL_OPTIONS)
    return entry("libraries", key, _build)


if __name__ == "__main__":
    print(prefix())
