"""Packs a page's folder as setuphtml.zip. Each .po file in it goes in as a language file."""

import argparse
import re
import shutil
import sys
import tempfile
import zipfile
from pathlib import Path

from tools import languages
from tools.workbench.shell import quietly
from tools.workbench.tree import BuildTree


START_PAGE = "setup_index.html"
# What a page's HTML and style sheets link: src="...", href="..." and url(...).
LINKS = re.compile(r"""\b(?:src|href)\s*=\s*(?:"([^"]*)"|'([^']*)')|\burl\(\s*(?:"([^"]*)"|'([^']*)'|([^)'"]*))\s*\)""")
LINKING = ("*.html", "*.htm", "*.css")


def read_languages(page):
    """The language of each .po file below the page's folder, by its path; LanguageFileError for a fault.

    The interface keeps one language of each id, and unpacks every language file into one folder by its name alone,
    whichever folder of the page it came from; so a second file of an id, or of a name, is refused.
    """
    found, by_id, by_name = {}, {}, {}
    for source in sorted(Path(page).rglob("*.po")):
        name = source.with_suffix(".lns").name.casefold()  # Windows' names do not differ in case alone.
        if name in by_name:
            raise languages.LanguageFileError(
                f"{source}: {by_name[name]} has the same name, and the setup would keep only one of them: rename one")
        by_name[name] = source
        language = found[source] = languages.read_po(source)
        if language.id in by_id:
            raise languages.LanguageFileError(
                f"{source}: X-Language-Id {language.id} is that of {by_id[language.id]} too, and one of them would "
                f"replace the other: give each language its own id")
        by_id[language.id] = source
    return found


def _line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def missing_links(page):
    """Warnings, with file and line, for each file that the page's HTML or style sheets link and the folder lacks."""
    page, warnings = Path(page), []
    for linking in sorted(path for pattern in LINKING for path in page.rglob(pattern)):
        text = linking.read_text(encoding="utf-8", errors="replace")
        for link in LINKS.finditer(text):
            address = next(group for group in link.groups() if group is not None).strip()
            # Other schemes and hosts, anchors and addresses that a translation fills in are not the page's.
            if not address or re.match(r"[A-Za-z][A-Za-z0-9+.-]*:|#|//|.*\$\(", address):
                continue
            name = re.split(r"[?#]", address)[0]
            # The page's folder is the root of its host.
            base = page if name.startswith("/") else linking.parent
            if name.strip("/") and not (base / name.lstrip("/")).exists():
                warnings.append(f"{linking}:{_line_of(text, link.start())}: links {name}, which the page's folder "
                                f"lacks")
    return warnings


def check_page(page):
    """Raises ValueError for a page that the setup could not start, and returns warnings for what it would miss."""
    if not (Path(page) / START_PAGE).is_file():
        raise ValueError(f"the page's folder {page} has no {START_PAGE}, the page that the setup starts")
    read_languages(page)
    return missing_links(page)


def pack(page, target, build, *zip_options):
    with tempfile.TemporaryDirectory() as scratch:
        found = read_languages(page)  # Before the copy, so that a fault names the file that has it.
        folder = shutil.copytree(page, Path(scratch) / "page")
        for source, language in found.items():
            copied = folder / source.relative_to(page)
            copied.with_suffix(".lns").write_bytes(language.to_bytes(languages.scramble_table(build)))
            copied.unlink()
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
    try:
        for warning in check_page(options.page):
            print(f"warning: {warning}", file=sys.stderr)
        pack(options.page, options.target, BuildTree.current())
    except (OSError, ValueError) as error:
        parser.exit(1, f"{error}\n")


if __name__ == "__main__":
    main()
