"""Debian's packages: those that are installed, and those that are only unpacked into the cache."""

import contextlib
import hashlib
import json
import os
import subprocess
import tempfile
from pathlib import Path

from tools.workbench.cache import CACHE, entry, locked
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
LISTS = Path("/var/lib/apt/lists")


def version(package):
    return quietly("dpkg-query", "--show", "--showformat=${Version}", package)


def _lists_state():
    """What changes whenever the machine's package lists do: the name, time and size of each."""
    return sorted((path.name, path.stat().st_mtime_ns, path.stat().st_size) for path in LISTS.glob("*") if path.is_file())


def _candidates(packages):
    versions, package = {}, None
    for line in quietly("apt-cache", "policy", *packages).splitlines():
        if not line.startswith(" ") and line.endswith(":"):
            package = line[:-1]
        elif line.strip().startswith("Candidate:") and package in packages:
            versions[package] = line.split(":", 1)[1].strip()
    return versions


def offered_versions(packages):
    """The version of each package that the machine's package lists offer, whether it is installed or not, or None.

    Reading the lists takes a second or so, and every command asks, so the answer is kept until the lists change.
    """
    key = hashlib.sha256(repr((packages, _lists_state())).encode()).hexdigest()[:12]
    kept = CACHE / f"offered-{key}.json"
    if kept.is_file():
        return json.loads(kept.read_text())
    versions = _candidates(packages)
    answer = {package: versions.get(package) for package in packages}
    CACHE.mkdir(parents=True, exist_ok=True)
    for earlier in CACHE.glob("offered-*.json"):
        earlier.unlink(missing_ok=True)
    scratch = kept.with_name(f".{kept.name}.{os.getpid()}")
    scratch.write_text(json.dumps(answer))
    scratch.replace(kept)
    return answer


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
