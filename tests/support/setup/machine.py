"""What the setup has left in a prefix, seen from outside."""

import json
import os
import re
import shutil
import time

from tools.wine.prefix import wait_until

FOLDER_ID = "2cd25579-8334-42dd-901a-6c98f5133bca"
SETUP_KEY = r"HKLM\SOFTWARE\KIV\Setup"
PRODUCTS_KEY = r"HKLM\SOFTWARE\KIV\Products"
RUN_ONCE_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\RunOnce"
UNIX_EPOCH_IN_FILE_TIME = 11_644_473_600  # seconds from 1601 to 1970


def registry(wine, key, view=64):
    """The text values of a key, or None without the key. An export keeps the characters that a query cannot print."""
    export = wine.folder / "export.reg"
    if wine.builtin("reg", "export", key, wine.name(export), "/y", f"/reg:{view}").code:
        return None
    own_values = export.read_text("utf-16").split("\n[")[1]
    return {json.loads(name): json.loads(text) for name, text in re.findall(r'^(".*?")=(".*")$', own_values, re.MULTILINE)}


def files_in(folder):
    """The contents of all files below a folder, by their paths in it."""
    return {str(path.relative_to(folder)): path.read_bytes() for path in folder.rglob("*") if path.is_file()}


class Machine:
    """`base` is the install base folder, by default the setup's own choice."""

    def __init__(self, wine, base=r"C:\Program Files (x86)\KIV"):
        self.wine = wine
        self.base = wine.path(base)
        self.setup = self.base / "Setup"
        self.backup = wine.path(r"C:\ProgramData\Kiv\Setup")
        self.restart_marker = self.backup / "KivSetup_4FB6F1D9-7DE3-4E95-A226-42E1711E3F86.dat"
        temp = wine.path(wine.builtin("cmd", "/c", "echo %TEMP%").check().text.strip())
        self.temp = temp / f"KivSetup_{FOLDER_ID}"
        self.cleanup_temp = temp / f"KivClean_{FOLDER_ID}"

    def mark_restart_pending(self):
        """Leaves the marker of a restart that this boot of Windows still needs, as a run that asked for one does. Under
        Wine the boot is the start of the prefix's wineserver."""
        server = next(entry for entry in self.wine.processes() if b"wineserver" in (entry / "cmdline").read_bytes())
        # In clock ticks since the host started.
        ticks = int((server / "stat").read_text().rsplit(")", 1)[1].split()[19])
        started = time.time() - time.clock_gettime(time.CLOCK_BOOTTIME) + ticks / os.sysconf("SC_CLK_TCK")
        self.restart_marker.parent.mkdir(parents=True, exist_ok=True)
        boot, now = (round((moment + UNIX_EPOCH_IN_FILE_TIME) * 10_000_000) for moment in (started, time.time()))
        self.restart_marker.write_text(f"{boot} {now}")

    def reboot(self):
        """Starts Windows again. A real restart starts the system more than a second after any restart marker was
        written, which is what tells the marker's boot from the next; under Wine the next start may come sooner, so it
        waits until that second has passed on the clock."""
        if self.restart_marker.exists():
            written = int(self.restart_marker.read_text().split()[-1]) / 10_000_000 - UNIX_EPOCH_IN_FILE_TIME
            time.sleep(max(0.0, written + 1.1 - time.time()))
        self.wine.reboot()

    def setup_record(self):
        return registry(self.wine, SETUP_KEY)

    def set_setup_record(self, **values):
        for name, text in values.items():
            self.wine.builtin("reg", "add", SETUP_KEY, "/v", name, "/d", text, "/f", "/reg:64").check()

    def version_of(self, product):
        """None for a product that is not installed."""
        return (registry(self.wine, rf"{PRODUCTS_KEY}\{product}") or {}).get("Version")

    def files_of(self, product):
        return files_in(self.base / product)

    def backed_up_builds(self):
        """What package_bck.cfg lists: build numbers by product and component."""
        products = json.loads((self.backup / "package_bck.cfg").read_text())["products"]
        return {product["name"]: {component["comp_id"]: component["build_number"] for component in product["components"]}
                for product in products}

    def processes(self, program):
        """The folders in the host's /proc of this prefix's processes whose command lines name a program."""
        return self.wine.processes(program)

    def wait_for_cleanup(self):
        """After a setup has ended, a copy of its worker still deletes folders."""
        wait_until(lambda: not self.processes("kivsetupwrkx.exe"), "the clean-up to end")

    def wipe(self):
        """Forgets every installation, which is quicker than a new prefix."""
        self.wait_for_cleanup()
        for key in (SETUP_KEY, PRODUCTS_KEY):
            self.wine.builtin("reg", "delete", key, "/f", "/reg:64")
        # A test may have left the shared data folder to another user.
        for folder in (self.base, self.backup.parent, self.temp):
            shutil.rmtree(folder, ignore_errors=True)
