"""Archives from zip, served as the browser gets them."""

import base64
import random
import subprocess

import pytest

from tests.support.cases import flipped
from tests.support.translations import Site

INVALID_DATA, NOT_IN_ZIP = 0xE0010045, 0xE001003E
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
