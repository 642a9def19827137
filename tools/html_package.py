"""Packs a page's folder as setuphtml.zip. Each .po file in it goes in as a language file."""

import argparse
import bisect
import os
import re
import shutil
import sys
import tempfile
import zipfile
from pathlib import Path

from tools import languages, names
from tools.workbench.shell import quietly
from tools.workbench.tree import BuildTree


START_PAGE = "setup_index.html"
# What a page's HTML and style sheets link: src="...", href="..." and url(...).
LINKS = re.compile(r"""\b(?:src|href)\s*=\s*(?:"([^"]*)"|'([^']*)')|\burl\(\s*(?:"([^"]*)"|'([^']*)'|([^)'"]*))\s*\)""")
LINKING = ("*.html", "*.htm", "*.css")


def page_files(page):
    """Each file of the page's folder, sorted, with what it holds found where it lies; ValueError for a link that
    leaves the folder, one that leads back into a folder that it lies in, one that leads nowhere, and one to a folder
    inside a folder that a link brought in.

    The archive's password ships in the setup, so whatever a link pulls in from elsewhere would be anybody's. A linked
    folder is packed once more for each link to it, so links to folders inside it could double the page at each level.
    """
    page = Path(page)
    root = Path(os.path.realpath(page))
    files = []

    def walk(folder, real, chain, linked=False):
        for entry in sorted(os.scandir(real), key=lambda entry: entry.name):
            path, target = folder / entry.name, Path(os.path.realpath(entry.path))
            if entry.is_symlink():
                if not os.path.exists(target):
                    raise ValueError(f"{path}: a link to {os.readlink(entry.path)}, which does not exist")
                if target != root and root not in target.parents:
                    raise ValueError(f"{path}: a link to {target}, outside the page's folder {page}: copy what it "
                                     f"names into the folder instead")
            if target.is_dir():
                if target in chain:
                    raise ValueError(f"{path}: a link to {target}, a folder that holds it, so the page would hold "
                                     f"itself for ever")
                if linked and entry.is_symlink():
                    raise ValueError(f"{path}: a link to {target} inside a linked folder, which would pack it once "
                                     f"for each link above it: link it from a folder of the page's own instead")
                walk(path, target, chain | {target}, linked or entry.is_symlink())
            else:
                files.append((path, target))

    walk(page, root, {root})
    return files


def read_languages(page, files=None):
    """The language of each .po file below the page's folder, by its path; LanguageFileError for a fault.

    The interface keeps one language of each id, and unpacks every language file into one folder by its name alone,
    whichever folder of the page it came from; so a second file of an id, or of a name, is refused.
    """
    found, by_id, by_name = {}, {}, {}
    for source, _ in files if files is not None else page_files(page):
        if source.suffix != ".po":
            continue
        name = names.key(source.with_suffix(".lns").name)  # Windows' names do not differ in case alone.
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


def missing_links(page, files=None):
    """Warnings, with file and line, for each file that the page's HTML or style sheets link and the folder lacks."""
    page, warnings = Path(page), []
    files = files if files is not None else page_files(page)
    # Both sides of the comparison are normalised, so that "../sample/page" finds what it holds.
    present = {Path(os.path.normpath(path)) for path, _ in files}
    present |= {folder for path in present for folder in path.parents}
    for linking, real in files:
        if not any(linking.match(pattern) for pattern in LINKING):
            continue
        text = real.read_text(encoding="utf-8", errors="replace")
        line_starts = [match.end() for match in re.finditer("\n", text)]
        for link in LINKS.finditer(text):
            address = next(group for group in link.groups() if group is not None).strip()
            # Other schemes and hosts, anchors and addresses that a translation fills in are not the page's.
            if not address or re.match(r"[A-Za-z][A-Za-z0-9+.-]*:|#|//|.*\$\(", address):
                continue
            name = re.split(r"[?#]", address)[0]
            # The page's folder is the root of its host.
            base = page if name.startswith("/") else linking.parent
            linked = Path(os.path.normpath(base / name.lstrip("/")))
            if name.strip("/") and linked not in present:
                line = bisect.bisect_right(line_starts, link.start()) + 1
                warnings.append(f"{linking}:{line}: links {name}, which the page's folder lacks")
    return warnings


def missing_texts(found):
    """Warnings for each language file that lacks texts that another has, which its users would see untranslated."""
    def texts_of(language):
        return {(section, token) for section, texts in language.sections.items() for token in texts}

    every = set().union(*map(texts_of, found.values()))
    warnings = []
    for source, language in found.items():
        if missing := sorted(every - texts_of(language)):
            some = ", ".join(token for _, token in missing[:3])
            warnings.append(f"{source}: lacks {len(missing)} of the {len(every)} texts of the page's languages "
                            f"({some}{', ...' if len(missing) > 3 else ''}), which its users see untranslated")
    return warnings


def check_page(page):
    """Raises ValueError for a page that the setup could not start, and returns warnings for what it would miss."""
    if not (Path(page) / START_PAGE).is_file():
        raise ValueError(f"the page's folder {page} has no {START_PAGE}, the page that the setup starts")
    files = page_files(page)
    return missing_texts(read_languages(page, files)) + missing_links(page, files)


def check_sizes(page, files, language_files, build):
    """ValueError for a file that the interface would not serve, or language files that it would not start with.

    The interface takes every entry whose name holds ".lns" for a language file.
    """
    entry_limit, language_limit, total_limit = (int(build.settings[name]) for name in (
        "KIV_PAGE_ENTRY_LIMIT", "KIV_LANGUAGE_FILE_LIMIT", "KIV_LANGUAGE_FILES_TOTAL_LIMIT"))
    total = 0
    for source, real in files:
        packed = source.with_suffix(".lns") if source in language_files else source
        size = len(language_files[source]) if source in language_files else real.stat().st_size
        if ".lns" not in str(packed.relative_to(page)):
            if size > entry_limit:
                raise ValueError(f"{source}: {size:,} bytes, and the setup serves no file of more than {entry_limit:,}")
        elif source not in language_files and size > language_limit:
            raise ValueError(f"{source}: {size:,} bytes, and the setup reads no language file of more than "
                             f"{language_limit:,}")
        else:
            total += size
    if total > total_limit:
        raise ValueError(f"{page}: its language files would hold {total:,} bytes together, and the setup starts with no "
                         f"more than {total_limit:,}")


def pack(page, target, build, *zip_options):
    """Packs the page as the setup would read it, or raises ValueError with the file that it would not."""
    page = Path(page)
    with tempfile.TemporaryDirectory() as scratch:
        files = page_files(page)
        # Before the copy, so that a fault names the file that has it.
        found = {source: languages.file_bytes(source, language, build)
                 for source, language in read_languages(page, files).items()}
        check_sizes(page, files, found, build)
        folder = Path(scratch) / "page"
        folder.mkdir()
        for source, real in files:
            copied = folder / source.relative_to(page)
            copied.parent.mkdir(parents=True, exist_ok=True)
            if source in found:
                copied.with_suffix(".lns").write_bytes(found[source])
            else:
                shutil.copyfile(real, copied)
        zip_folder(folder, target, build, *zip_options)


def zip_folder(folder, target, build, *zip_options):
    """The archive of a folder as it stands, unchecked: for tests of what the setup does with what the packer refuses."""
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
