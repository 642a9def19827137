"""Archives from zip, served as the browser gets them."""

import base64
import hashlib
import random
import shutil
import struct
import subprocess
import zipfile
import zlib

import pytest

from tests.support.cases import flipped
from tests.support.translations import Site
from tools import html_package

INVALID_DATA, NOT_IN_ZIP, TOO_LARGE = 0xE0010045, 0xE001003E, 0xE0010186
MIB = 1 << 20
PICTURE = random.Random(1).randbytes(30_000) * 3
PO = r'''msgid ""
msgstr "X-Language-Id: 1033\n"
"Plural-Forms: nplurals=2; plural=n != 1;\n"

msgid "A"
msgstr "ä %n%"

#, fuzzy
msgid "B"
msgstr "not yet"
'''


def get(site, *paths):
    answers = [answer.split(" ") for answer in site.ask(*(f"Get http://host.invalid/{path}" for path in paths))]
    return [(int(result, 16), mime_type, base64.b64decode(data)) for result, mime_type, data in answers]


@pytest.mark.parametrize("method", ["-0", "-9"])
def test_entries_are_served_byte_for_byte(wine, build, method):
    site = Site(wine, build, {"img/a b.png": PICTURE, "中.svg": b"$(@A)\n", "empty.css": b""}, method)
    assert get(site, "IMG/a%20b.png?v=2#top", "%E4%B8%AD.svg", "empty.css", "none.png", "empty.css%00x", "a%2") == [
        (0, "image/png", PICTURE), (0, "", b"$(@A)\n"), (0, "text/css", b""), (NOT_IN_ZIP, "", b""), (NOT_IN_ZIP, "", b""),
        (INVALID_DATA, "", b"")]

    whole = site.zip.read_bytes()
    site.zip.write_bytes(flipped(whole, whole.index(b"a b.png") + 20_000))
    assert get(site, "img/a%20b.png")[0][0] == INVALID_DATA

    site.zip.unlink()
    subprocess.run(["zip", "-r", method, "-P", "another", site.zip, "."], cwd=site.folder / "page", check=True)
    assert [answer[0] for answer in get(site, "img/a%20b.png", "%E4%B8%AD.svg")] == [INVALID_DATA] * 2


def test_pages_and_scripts_are_translated(wine, build):
    page = "<b>$(@A)|%n%=1|, $(@A)|%n%=2||| $(@B)</b>\n\n$(@A)x $(@A"
    site = Site(wine, build, {"a.html": page.encode(), "dir.lns/en.po": PO.encode()})
    assert get(site, "a.html") == [(0, "text/html", "<b>ä 1, ä 2|| @B</b>\r\n\r\nä %n%x $(@A\r\n".encode())]
    assert [path.name for path in site.folder.glob("KivSetup_*/lng/*")] == ["en.lns"]


def rezip(site, entries):
    """Replaces the site's zip file by one of (name, size, byte) entries, each written in pieces, so none is whole here."""
    site.zip.unlink()
    with zipfile.ZipFile(site.zip, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, size, byte in entries:
            with archive.open(name, "w") as entry:
                for offset in range(0, size, MIB):
                    entry.write(byte * min(MIB, size - offset))


def test_language_packages_are_unpacked_in_pieces(wine, build):
    site = Site(wine, build, {"a.html": b""})
    rezip(site, [("lng/small.lns", 1000, b"\0")])
    small = int(site.ask("Memory -")[0].split(" ")[0])

    size = int(build.settings["KIV_LANGUAGE_FILE_LIMIT"])
    rezip(site, [("a.html", 10, b"a"), ("lng/big.lns", size, b"\0")])
    assert site.zip.stat().st_size < MIB
    # The whole entry in memory, as it once was, would add all of its size.
    assert int(site.ask("Memory -")[0].split(" ")[0]) - small < size // 2
    [unpacked] = site.folder.glob("KivSetup_*/lng/big.lns")
    assert unpacked.stat().st_size == size
    with open(unpacked, "rb") as file:
        assert hashlib.file_digest(file, "sha256").digest() == hashlib.sha256(bytes(size)).digest()

    # A damaged entry fails the opening, and leaves none of itself behind.
    whole = site.zip.read_bytes()
    site.zip.write_bytes(flipped(whole, len(whole) // 2))
    assert site.run().code == INVALID_DATA
    assert not unpacked.exists()


def test_no_entry_above_the_limit_is_served(wine, build):
    limit = int(build.settings["KIV_PAGE_ENTRY_LIMIT"])
    site = Site(wine, build, {"a.html": b""})
    rezip(site, [("at.png", limit, b"p"), ("above.png", limit + 1, b"p"), ("above.html", limit + 1, b"$(@A)\n")])
    [at, *above] = get(site, "at.png", "above.png", "above.html")
    assert at == (0, "image/png", b"p" * limit)
    assert above == [(TOO_LARGE, "", b"")] * 2


def test_no_page_that_its_texts_make_larger_than_the_limit_is_served(wine, build):
    """A short token may stand for a long text, so the limit holds for what the page becomes."""
    limit = int(build.settings["KIV_PAGE_ENTRY_LIMIT"])
    text = "t" * 1024
    po = PO + f'\nmsgid "L"\nmsgstr "{text}"\n'
    # The line ends in CR LF.
    tokens, tail = divmod(limit - 2, len(text))
    at = "$(@L)" * tokens + "x" * tail
    site = Site(wine, build, {
        "at.html": at.encode(), "above.html": (at + "x").encode(),
        # Held whole, either would take some hundred times the limit.
        "line.js": ("$(@L)" * 100 * tokens).encode(), "lines.html": (("$(@L)" * tokens + "\n") * 100).encode(),
        "dir.lns/en.po": po.encode()})
    [served, *refused] = get(site, "at.html", "above.html", "line.js", "lines.html")
    assert served == (0, "text/html", (text * tokens + "x" * tail + "\r\n").encode())
    assert [result for result, _, _ in refused] == [TOO_LARGE] * 3


def declare(site, name, size, crc):
    """Rewrites what both headers of an entry say of its unpacked size and CRC, and leaves its data as it is."""
    data = bytearray(site.zip.read_bytes())
    with zipfile.ZipFile(site.zip) as archive:
        local = archive.getinfo(name).header_offset
    struct.pack_into("<I", data, local + 14, crc)
    struct.pack_into("<I", data, local + 22, size)
    # The central directory comes last, so its copy of the name does too.
    central = data.rindex(b"PK\1\2", 0, data.rindex(name.encode()))
    struct.pack_into("<I", data, central + 16, crc)
    struct.pack_into("<I", data, central + 24, size)
    site.zip.write_bytes(data)


def test_an_entry_is_read_no_further_than_its_headers_say(wine, build):
    limit = int(build.settings["KIV_PAGE_ENTRY_LIMIT"])
    site = Site(wine, build, {"a.html": b""})
    rezip(site, [("small.png", limit + MIB, b"p"), ("wrong.png", limit + MIB, b"p")])
    declare(site, "small.png", 10, zlib.crc32(b"p" * 10))
    declare(site, "wrong.png", 10, zlib.crc32(b"p" * (limit + MIB)))
    assert get(site, "small.png", "wrong.png") == [(0, "image/png", b"p" * 10), (INVALID_DATA, "image/png", b"")]


def test_entries_are_found_among_many(wine, build):
    """By name without case, the first of two names alike, and a name that is too long not even by its beginning.

    65,535 entries in all are as many as a directory's count can say: minizip goes on reading after the last of them,
    as if the count had wrapped, and finds the directory's end."""
    site = Site(wine, build, {"a.html": b""})
    site.zip.unlink()
    count = 65_530
    with zipfile.ZipFile(site.zip, "w") as archive:
        for name, content in [*((f"{number}.png", str(number)) for number in range(count)), ("Twice.png", "first"),
                              ("TWICE.png", "second"), ("x" * 255, "255"), ("y" * 256, "256"), ("twice.png", "third")]:
            archive.writestr(name, content)
    assert get(site, f"{count - 1}.png", "0.PNG", "tWiCe.png", "x" * 255, "y" * 256, "y" * 255, f"{count}.png") == [
        (0, "image/png", f"{count - 1}".encode()), (0, "image/png", b"0"), (0, "image/png", b"first"), (0, "", b"255"),
        (NOT_IN_ZIP, "", b""), (NOT_IN_ZIP, "", b""), (NOT_IN_ZIP, "", b"")]


def test_a_folder_that_links_hold_twice_over_is_refused_before_it_multiplies(tmp_path):
    """Each level of two links to the one below would double the page: forty levels are more than any disk holds."""
    page = tmp_path / "page"
    (page / "level0").mkdir(parents=True)
    (page / "level0/a.png").write_bytes(b"png")
    for level in range(1, 40):
        (page / f"level{level}").mkdir()
        for name in ("left", "right"):
            (page / f"level{level}/{name}").symlink_to(page / f"level{level - 1}")
    with pytest.raises(ValueError, match=r"level\d+/(left|right)/(left|right): a link to .* inside a linked folder"):
        html_package.page_files(page)

    (page / "pictures").symlink_to(page / "level0")
    for level in range(1, 40):
        shutil.rmtree(page / f"level{level}")
    assert sorted(str(path.relative_to(page)) for path, _ in html_package.page_files(page)) == [
        "level0/a.png", "pictures/a.png"]
