"""The registry as our code sees it and as Wine's 64-bit reg tool sees it."""

import pytest

KEY_NOT_FOUND = 0xE0010013
SOFTWARE_32 = r"HKLM\SOFTWARE\Wow6432Node"
SOFTWARE_64 = r"HKLM\SOFTWARE"

views = pytest.mark.parametrize("view, other_view, place, other_place", [
    pytest.param(0, 2, SOFTWARE_32, SOFTWARE_64, id="default"),
    pytest.param(1, 2, SOFTWARE_32, SOFTWARE_64, id="32-bit"),
    pytest.param(2, 1, SOFTWARE_64, SOFTWARE_32, id="64-bit"),
    pytest.param(4, 1, SOFTWARE_64, SOFTWARE_32, id="native"),
])


@pytest.fixture
def probe(wine, build):
    return lambda *arguments: wine.run(build.tests / "registry_probe.exe", *arguments)


@views
def test_reg_sees_what_we_write_and_delete(wine, probe, view, other_view, place, other_place):
    assert probe("write", view, rf"SOFTWARE\Written{view}\a\b").code == 0

    exported = wine.drive_c / f"written{view}.reg"
    wine.builtin("reg", "export", rf"{place}\Written{view}\a\b", wine.name(exported)).check()
    assert sorted(line for line in exported.read_text("utf-16").splitlines() if "=" in line) == [
        '"binary"=hex:00,ff,10',
        '"dword"=dword:12345678',
        '"qword"=hex(b):88,77,66,55,44,33,22,11',
        '"text"="two words"',
    ]
    assert wine.builtin("reg", "query", rf"{other_place}\Written{view}").code != 0

    assert probe("delete", other_view, rf"SOFTWARE\Written{view}").code != 0
    assert probe("delete", view, rf"SOFTWARE\Written{view}").code == 0
    assert wine.builtin("reg", "query", rf"{place}\Written{view}").code != 0


@views
def test_we_see_what_reg_writes(wine, probe, view, other_view, place, other_place):
    script = wine.drive_c / f"view{view}.reg"
    script.write_text(encoding="utf-16", data="\r\n".join([
        "Windows Registry Editor Version 5.00",
        rf"[{place.replace('HKLM', 'HKEY_LOCAL_MACHINE')}\Read{view}\a]",
        '"text"="žluťoučký"',
        '"dword"=dword:fedcba98',
        '"qword"=hex(b):01,02,03,04,05,06,07,08',
        '"binary"=hex:de,ad,00',
        "",
    ]))
    wine.builtin("reg", "import", wine.name(script)).check()

    read = probe("read", view, rf"SOFTWARE\Read{view}\a")
    assert (read.code, read.text) == (0, "žluťoučký|fedcba98|807060504030201|dead00")
    assert probe("read", other_view, rf"SOFTWARE\Read{view}\a").code == KEY_NOT_FOUND
