"""Packs a page's folder as setuphtml.zip. Each .po file in it goes in as a language file."""

import argparse
import shutil
import tempfile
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


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("page", type=Path)
    parser.add_argument("target", type=Path)
    options = parser.parse_args()
    pack(options.page, options.target, BuildTree.current())


if __name__ == "__main__":
    main()
