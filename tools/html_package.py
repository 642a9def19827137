"""Packs a page's folder as setuphtml.zip. Each .po file in it goes in as a language file."""

import argparse
import shutil
import tempfile
import zipfile
from pathlib import Path

from tools import languages
from tools.workbench.shell import quietly
from tools.workbench.tree import BuildTree


def pack(page, target, build, *zip_options):
    with tempfile.TemporaryDirectory() as scratch:
        folder = shutil.copytree(page, Path(scratch) / "page")
        for source in list(folder.rglob("*.po")):
            source.with_suffix(".lns").write_bytes(languages.read_po(source).to_bytes(languages.scramble_table(build)))
            source.unlink()
        target.unlink(missing_ok=True)
        quietly("zip", "--recurse-paths", "-X", "--password", build.settings["KIV_HTML_PACKAGE_PASSWORD"], *zip_options,
                target.resolve(), ".", cwd=folder)


def same_files(one, other):
    """Whether two archives hold the same files. Their names, sizes and checksums are not encrypted."""
    def listed(archive):
        with zipfile.ZipFile(archive) as opened:
            return sorted((entry.filename, entry.file_size, entry.CRC) for entry in opened.infolist())

    try:
        return listed(one) == listed(other)
    except (OSError, zipfile.BadZipFile):
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("page", type=Path)
    parser.add_argument("target", type=Path)
    options = parser.parse_args()
    pack(options.page, options.target, BuildTree.current())


if __name__ == "__main__":
    main()
