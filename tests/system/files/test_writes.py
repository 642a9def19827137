"""Files written where others may have planted a link, judged from outside Windows."""

import os
import shutil
import tempfile
from pathlib import Path

import pytest

NOT_SUPPORTED, ALREADY_EXISTS = 0xE0010054, 0xE001004F


@pytest.fixture
def probe(wine, build):
    return lambda *arguments: wine.run(build.tests / "write_probe.exe", *arguments).code & 0xFFFFFFFF


@pytest.fixture
def tops(wine):
    """A new folder below the temporary folder, one below the common application data, and one elsewhere."""
    temp = wine.path(wine.builtin("cmd", "/c", "echo %TEMP%").check().text.strip())
    made = {kind: Path(tempfile.mkdtemp(dir=parent))
            for kind, parent in [("temp", temp), ("data", wine.drive_c / "ProgramData"), ("other", wine.drive_c)]}
    yield made
    for top in made.values():
        shutil.rmtree(top)


def utf16(text):
    return text.encode("utf-16-le")


def everything_in(folder):
    return {str(path.relative_to(folder)): path.read_bytes() if path.is_file() else None for path in folder.rglob("*")}


@pytest.fixture
def precious(wine):
    folder = Path(tempfile.mkdtemp(dir=wine.drive_c))
    (folder / "a.txt").write_bytes(b"EVIL")
    yield folder
    assert everything_in(folder) == {"a.txt": b"EVIL"}
    shutil.rmtree(folder)


def test_a_file_is_written_with_the_folders_that_it_needs(probe, tops):
    for top in tops.values():
        target = top / "made" / "deeper" / "a.txt"
        assert probe("write", target, "first, and longer") == 0
        assert probe("write", target, "new") == 0
        assert target.read_bytes() == utf16("new")

        source = top / "made" / "a.txt"
        source.write_bytes(b"copied")
        os.utime(source, (1_000_000_000, 1_000_000_000))
        assert probe("copy", source, target) == 0
        assert (target.read_bytes(), target.stat().st_mtime) == (b"copied", 1_000_000_000)
        assert probe("create", source, target) == ALREADY_EXISTS
        assert probe("create", source, top / "new" / "a.txt") == 0
        assert target.read_bytes() == (top / "new" / "a.txt").read_bytes() == b"copied"


# Where a link stands and the file that is written, below one of the tops. Wine shows a link only when it leads to a
# folder, so the file's own link in the last row is to a folder as well.
REFUSED = [("temp", "KivSetup_x", "KivSetup_x/install/runtime/a.txt"),
           ("temp", "KivSetup_x/install/runtime", "KivSetup_x/install/runtime/a.txt"),
           ("data", "Kiv", "Kiv/Setup/package_bck.cfg"), ("data", "Kiv/Setup", "Kiv/Setup/runtime/a.txt"),
           ("other", "base/runtime", "base/runtime/a.txt"), ("other", "base/runtime/a.txt", "base/runtime/a.txt")]


@pytest.mark.parametrize("top, link, written", REFUSED)
def test_nothing_is_written_through_a_link_to_a_folder(probe, tops, precious, top, link, written):
    (tops[top] / link).parent.mkdir(parents=True, exist_ok=True)
    (tops[top] / link).symlink_to(precious)
    source = tops[top] / "source"
    source.write_bytes(b"new")
    for command in ("write", "copy", "create"):
        assert probe(command, source if command != "write" else tops[top] / written,
                     tops[top] / written if command != "write" else "new") == NOT_SUPPORTED, command


@pytest.mark.parametrize("top, link, folder", [(top, link, str(Path(written).parent)) for top, link, written in REFUSED
                                               if Path(link) != Path(written)])
def test_no_folder_is_made_through_a_link(probe, tops, precious, top, link, folder):
    (tops[top] / link).parent.mkdir(parents=True, exist_ok=True)
    (tops[top] / link).symlink_to(precious)
    assert probe("ensure", tops[top] / folder, "-") == NOT_SUPPORTED


def test_a_link_above_an_own_folder_is_followed_only_where_the_administrators_own_it(probe, tops, precious):
    # Every link here reads as the user's: Wine shows no owner of a link but that of what it leads to.
    (tops["other"] / "base").symlink_to(precious)
    assert probe("ensure", tops["other"] / "base" / "made", "-") == NOT_SUPPORTED
    assert probe("write", tops["other"] / "base" / "runtime" / "a.txt", "new") == NOT_SUPPORTED
    assert not (precious / "runtime").exists() and not (precious / "made").exists()


def test_a_file_with_a_second_name_is_not_written(probe, tops, precious):
    for top in tops.values():
        os.link(precious / "a.txt", top / "a.txt")
        (top / "source").write_bytes(b"new")
        assert probe("write", top / "a.txt", "new") == NOT_SUPPORTED
        assert probe("copy", top / "source", top / "a.txt") == NOT_SUPPORTED
