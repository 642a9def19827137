"""The browser that libcef.dll finds in a Wine prefix: a relay program that starts the host's Chromium."""

import os
import subprocess
import tempfile
import time
from pathlib import Path

from tools.page_debugger import DEBUGGING
from tools.wine import host_processes, wait_until

APP_PATHS = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths"


def screenshot_seconds(page, width, height):
    """How long the bare Chromium takes from its start until it has written a picture of the file: the yardstick."""
    with tempfile.TemporaryDirectory() as scratch:
        picture = Path(scratch) / "picture.png"
        start = time.time()
        subprocess.run(["chromium", "--headless", "--disable-gpu", "--no-first-run", "--no-proxy-server",
                        "--host-resolver-rules=MAP * ~NOTFOUND", f"--user-data-dir={scratch}/profile",
                        f"--window-size={width},{height}", f"--screenshot={picture}",
                        *(["--no-sandbox"] if os.geteuid() == 0 else []), Path(page).as_uri()],
                       env=os.environ | {"HOME": scratch}, capture_output=True, check=True, timeout=120)
        return picture.stat().st_mtime - start


# Where a user's temporary folder lies, below drive C:.
TEMPORARY_FOLDERS = ("users/*/Temp", "users/*/AppData/Local/Temp")


def profiles(prefix):
    """The profile folders, and their lock files, in the prefix's temporary folder.

    The folders are named, not searched: a search would walk into the setup's own temporary folders while it deletes
    them, and fail.
    """
    return sorted(path for folder in TEMPORARY_FOLDERS for path in prefix.drive_c.glob(f"{folder}/KivBrowser_*"))


class Browser:
    """Registers the relay (the CMake target browser_relay) as the prefix's Chrome.

    debugged: the relay opens the browser's debugging port on loopback, for tools/sample_page.py to read the page.
    """

    def __init__(self, prefix, build, debugged=False):
        self._prefix = prefix
        self._relay = build.tests / "browser_relay.exe"
        if debugged:
            prefix.environment[DEBUGGING] = "1"
        self.install()

    def install(self, program=None):
        """With a Windows name, that program is taken for the browser instead."""
        program = program or self._prefix.name(self._relay)
        self._prefix.builtin("reg", "add", APP_PATHS + r"\chrome.exe", "/ve", "/d", program, "/f").check()

    def uninstall(self):
        self._prefix.builtin("reg", "delete", APP_PATHS + r"\chrome.exe", "/f").check()

    def profiles(self):
        return profiles(self._prefix)

    def processes(self):
        """The command lines, by the host's process id, of the relay, its shell, and Chromium with its helpers."""
        return {int(process.name): command for process, command in host_processes(self._command_if_ours)}

    def _command_if_ours(self, process):
        try:
            command = (process / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
            return command if "KivBrowser_" in command and self._is_ours(process, command) else None
        except OSError:
            return None  # It has ended meanwhile, or is somebody else's.

    def _is_ours(self, process, command):
        # Chromium overwrites its environment with its title; the relay knows its profile only by a Windows name.
        root = str(self._prefix.root)
        return root in command or f"WINEPREFIX={root}\0".encode() in (process / "environ").read_bytes()

    def main_process(self):
        """The host's id of Chromium's first process."""
        return next(number for number, command in self.processes().items()
                    if command.split()[0].endswith("/chromium") and "--type=" not in command)

    def wait_until_gone(self, profile=None):
        """Waits until no process is left, or none that uses this profile."""
        name = profile.name if profile else ""
        wait_until(lambda: not any(name in command for command in self.processes().values()),
                   "the browser's processes to end", timeout=60)
