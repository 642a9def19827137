"""Drives translation_probe.exe over a setuphtml.zip of a test's own."""

import shutil
import tempfile
from pathlib import Path

from tools import html_package


class Site:
    """A folder with the probe and a zip file of the given entries."""

    def __init__(self, wine, build, entries, *zip_options, checked=True):
        """Unless `checked`, the entries are zipped as they stand, as the packer would refuse them."""
        self._wine = wine
        self.folder = Path(tempfile.mkdtemp(dir=wine.drive_c, prefix="日本"))
        self.zip = self.folder / "setuphtml.zip"
        for name, content in entries.items():
            (self.folder / "page" / name).parent.mkdir(parents=True, exist_ok=True)
            (self.folder / "page" / name).write_bytes(content)
        (html_package.pack if checked else html_package.zip_folder)(self.folder / "page", self.zip, build, *zip_options)
        shutil.copy(build.tests / "translation_probe.exe", self.folder)

    def run(self, *requests):
        return self._wine.run(self.folder / "translation_probe.exe", self.folder,
                              input="".join(f"{request}\n" for request in requests).encode())

    def ask(self, *requests):
        return self.run(*requests).check().text.split("\n")[:-1]


def grown_memory(before, after):
    """By how much the probe's peak, in the answer `after` to "Memory -", rose above what it held at `before`, an
    earlier answer: from what it held just before, since a peak that came earlier would hide what came between."""
    return int(after.split(" ")[0]) - int(before.split(" ")[1])
