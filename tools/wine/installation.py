"""The Wine to run, the prefix that all others are cloned from, and the launcher. Each is made once, in the cache."""

import ctypes
import functools
import os
import shutil
import subprocess
from pathlib import Path

from tools.workbench import debian
from tools.workbench.cache import entry
from tools.workbench.shell import quietly, say
from tools.workbench.dependencies import C_COMPILER

SYSTEM = Path("/usr")
LIBRARIES = ["lib/x86_64-linux-gnu/wine", "lib/i386-linux-gnu/wine"]


def _kernel_runs_i386():
    try:
        subprocess.run([SYSTEM / "lib/wine/wine", "--version"], capture_output=True)
    except OSError:
        return False
    return True


def _make_emulated_tree(tree):
    """A mirror of Debian's Wine whose preloader, which starts every 32-bit process, is QEMU."""
    qemu = debian.backported_program("qemu-user", "qemu-i386")
    for folder in LIBRARIES:
        (tree / folder).parent.mkdir(parents=True)
        quietly("cp", "-rs", SYSTEM / folder, tree / folder)
        # Wine finds everything else relative to the real path of ntdll.so.
        for link in (tree / folder).glob("*/ntdll.so"):
            original = link.resolve()
            link.unlink()
            shutil.copy(original, link)
    (tree / "share").mkdir()
    (tree / "share/wine").symlink_to(SYSTEM / "share/wine")
    programs = tree / "lib/wine"
    programs.mkdir()
    for original, name in [("wine", "wine"), ("wine64", "wine64"), ("wineserver64", "wineserver")]:
        shutil.copy(SYSTEM / "lib/wine" / original, programs / name)
    (programs / "wine-preloader").write_text(f'#!/bin/sh\nexec "{qemu}" "$@"\n')
    (programs / "wine-preloader").chmod(0o755)


def _keep_heaps_in_place():
    """Turns Linux's address randomisation off for all that this process starts.

    Debian's wine64 lies at a fixed address, and the kernel puts its heap anywhere in the gigabyte above it. Once in some
    thousand starts that is where Windows' shared page belongs, and the process then ends with 1 before it has begun.
    """
    query, no_randomisation = 0xFFFFFFFF, 0x0040000
    personality = ctypes.CDLL(None).personality
    personality(personality(ctypes.c_ulong(query)) | no_randomisation)


_keep_heaps_in_place()  # Here, so that every later thread inherits it.


@functools.cache
def programs():
    """The folder that holds wine64 and wineserver."""
    root = SYSTEM if _kernel_runs_i386() else entry("wine", debian.version("wine64"), _make_emulated_tree)
    return root / "lib/wine"


def environment(prefix, locale=None):
    """locale: the user's, such as pl_PL, which gives Windows' language and code pages; by default English (United
    States), whose ANSI code page is 1252. The host needs no such locale."""
    inherited = {name: value for name, value in os.environ.items()
                 if name != "DISPLAY" and not name.lower().endswith("_proxy")}
    return inherited | {
        "WINEPREFIX": str(prefix),
        "WINEDEBUG": os.environ.get("WINEDEBUG", "-all"),
        # Without the debugger a crash ends the process; with it, the process would wait for ever.
        "WINEDLLOVERRIDES": "mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d",
        # The ANSI code page follows the locale, so that it is always named.
        "LC_ALL": f"{locale}.UTF-8" if locale else "C.UTF-8",
    }


def _make_template(folder):
    say("Making the Wine prefix that the tests clone (once, about half a minute)")
    prefix = folder / "prefix"
    quietly(programs() / "wine64", "wineboot", "--init", env=environment(prefix))
    quietly(programs() / "wineserver", "--wait", env=environment(prefix))
    # Wine links Documents and its siblings to the home folder, which no test may touch.
    for link in [path for path in prefix.glob("drive_c/users/*/*") if path.is_symlink()]:
        link.unlink()
        link.mkdir()


@functools.cache
def template():
    return entry("template", programs(), _make_template) / "prefix"


@functools.cache
def launcher():
    source = Path(__file__).with_name("launch.c")

    def compile_into(folder):
        quietly(C_COMPILER, "-O2", "-municode", "-static", "-s", source, "-o", folder / "launch.exe")

    return entry("launcher", source.read_text(), compile_into) / "launch.exe"
