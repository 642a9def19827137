"""Debian's packages: those that are installed, and those that are only unpacked into the cache."""

import contextlib
import os
import subprocess
import tempfile
from pathlib import Path

from tools.workbench.cache import entry, locked
from tools.workbench.shell import quietly, say

PACKAGES = """
    g++-mingw-w64-i686-posix libz-mingw-w64-dev googletest nlohmann-json3-dev
    cmake ninja-build ccache dpkg-dev make perl patch git clang-format clang-tidy
    wine wine64 wine32:i386 xvfb xauth xdotool imagemagick chromium fonts-dejavu-core fonts-ipafont-gothic procps strace
    openssl osslsigncode gcab cabextract wixl zip bzip2 xz-utils e2fsprogs
    python3-pytest python3-cryptography python3-websocket
""".split()

RELEASE = "bookworm"
SECURITY = f"{RELEASE}-security"
BACKPORTS = f"{RELEASE}-backports"
KEYRING = "/usr/share/keyrings/debian-archive-keyring.gpg"


def version(package):
    return quietly("dpkg-query", "--show", "--showformat=${Version}", package)


def offered_version(package):
    """The version that the machine's package lists offer, whether it is installed or not."""
    lines = quietly("apt-cache", "policy", package).splitlines()
    return next((line.split(":", 1)[1].strip() for line in lines if line.strip().startswith("Candidate:")), None)


def _missing():
    listing = quietly("dpkg-query", "--show", "--showformat=${db:Status-Status} ${Package} ${Package}:${Architecture}\n")
    installed = {name for line in listing.splitlines() if line.startswith("installed ") for name in line.split()[1:]}
    return [package for package in PACKAGES if package not in installed]


def install_missing():
    if not _missing():
        return
    with locked("apt"):
        if missing := _missing():
            say(f"Installing {' '.join(missing)} (a few minutes on a new machine)")
            root = [] if os.geteuid() == 0 else ["sudo"]
            quietly(*root, "dpkg", "--add-architecture", "i386")
            # One unreachable source of somebody else's must not stop us; the install says what is really missing.
            subprocess.run([*root, "apt-get", "-qq", "update"], stdin=subprocess.DEVNULL)
            quietly(*root, "env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install", "--yes",
                    "--no-install-recommends", *missing)


def mirrors():
    """Where this machine gets Debian from: the address of each suite."""
    lines = quietly("apt-get", "indextargets", "--no-release-info", "--format", "$(RELEASE) $(COMPONENT) $(REPO_URI)")
    rows = [line.split() for line in lines.splitlines()]
    found = {row[0]: row[2] for row in rows if len(row) == 3 and row[0] in (RELEASE, SECURITY) and row[1] == "main"}
    if RELEASE not in found:
        raise RuntimeError(f"apt knows no source of Debian {RELEASE}; run apt-get update")
    return found


@contextlib.contextmanager
def private_apt(kind, suites):
    """An apt-get with its own sources ("deb" or "deb-src") that leaves the machine's lists alone."""
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        (folder / "lists/partial").mkdir(parents=True)
        (folder / "sources.list").write_text("".join(
            f"{kind} [arch=amd64 signed-by={KEYRING}] {address} {suite} main\n" for suite, address in suites.items()))
        options = [f"-oDir::Etc::SourceList={folder}/sources.list", "-oDir::Etc::SourceParts=-",
                   f"-oDir::State::Lists={folder}/lists", f"-oDir::Cache={folder}", "-oAPT::Sandbox::User=root"]
        quietly("apt-get", *options, "update")
        yield lambda *arguments, cwd: quietly("apt-get", *options, *arguments, cwd=cwd)


def unpack_sources(packages, folder):
    """Unpacks each source package, patched, and returns its tree by name."""
    trees = {}
    with private_apt("deb-src", mirrors()) as apt:
        for package in packages:
            (folder / package).mkdir()
            try:
                apt("source", package, cwd=folder / package)
            except RuntimeError:  # The source of the newest security update is sometimes missing.
                say(f"WARNING: using {RELEASE}'s first source of {package}, which may lack security updates")
                apt("source", f"{package}/{RELEASE}", cwd=folder / package)
            trees[package] = next(path for path in (folder / package).iterdir() if path.is_dir())
    return trees


def backported_program(package, program):
    """One program of a package that is too old in Debian 12 itself."""

    def unpack(folder):
        say(f"Fetching {program} from {BACKPORTS}")
        suites = {BACKPORTS: mirrors()[RELEASE]}
        with private_apt("deb", suites) as apt, tempfile.TemporaryDirectory(dir=folder) as scratch:
            apt("download", f"{package}/{BACKPORTS}", cwd=scratch)
            quietly("dpkg-deb", "--extract", next(Path(scratch).glob("*.deb")), scratch)
            (Path(scratch) / "usr/bin" / program).rename(folder / program)

    return entry(program, BACKPORTS, unpack) / program
