"""Trees that are made and judged from outside Windows."""

import os
import shutil
import stat
import tempfile
from pathlib import Path

import pytest

LONG_FOLDER = Path(*[letter * 100 for letter in "abcd"])
FILES = {
    Path("plain.txt"): b"plain",
    Path("empty"): b"",
    Path("read only.bin"): bytes(range(256)) * 1000,
    Path("Žluťoučký", "日本語 😀.txt"): b"names",
    LONG_FOLDER / "read only, far down": b"deep",
}


@pytest.fixture
def folder(wine):
    return Path(tempfile.mkdtemp(dir=wine.drive_c))


@pytest.fixture
def probe(wine, build):
    return lambda *arguments: wine.run(build.tests / "tree_probe.exe", *arguments)


def make_tree(top):
    for name, content in FILES.items():
        (top / name).parent.mkdir(parents=True, exist_ok=True)
        (top / name).write_bytes(content)
        if name.name.startswith("read only"):
            (top / name).chmod(0o444)
    (top / "empty folder").mkdir()
    return top


def describe(top):
    """Every path below the top: a file's content and whether it may be written, or None for a folder."""
    return {path.relative_to(top): (path.read_bytes(), bool(path.stat().st_mode & stat.S_IWUSR))
            if path.is_file() else None for path in top.rglob("*")}


def test_a_tree_is_listed_copied_and_deleted(probe, folder):
    source = make_tree(folder / "source")
    original = describe(source)

    expected = [("file %d" % len(entry[0]) if entry else "folder 0") + " .\\" + "\\".join(name.parts)
                for name, entry in original.items()]
    assert sorted(probe("list", source).check().text.splitlines()) == sorted(expected)

    probe("copy", source, folder / "new" / "copy").check()
    assert describe(folder / "new" / "copy") == original

    probe("delete", source).check()
    probe("delete", folder / "new").check()
    assert not list(folder.iterdir())


def test_a_very_deep_tree_is_deleted(probe, folder):
    deepest = folder
    for _ in range(400):
        deepest /= "d"
        deepest.mkdir()
    (deepest / "file").touch()
    probe("delete", folder).check()
    assert not folder.exists()


@pytest.mark.parametrize("deleted", ["top", "top\\inner\\link", "top\\inner\\link\\", "top\\inner\\link\\."])
def test_a_tree_delete_never_follows_a_link(wine, probe, folder, deleted):
    precious = make_tree(folder / "precious")
    original = describe(precious)
    inner = folder / "top" / "inner"
    inner.mkdir(parents=True)
    (inner / "link").symlink_to(precious)
    (inner / "link to nothing much").symlink_to(precious / "empty folder")
    (inner / "other").touch()

    result = probe("delete", wine.name(folder) + "\\" + deleted)

    assert describe(precious) == original
    assert (inner / "other").exists() == (deleted != "top")
    assert (result.code == 0) == (not os.path.lexists(inner / "link"))


def test_a_link_is_listed_as_one_and_its_target_is_never_moved_or_copied(probe, folder):
    precious = make_tree(folder / "precious")
    (folder / "top").mkdir()
    (folder / "top" / "link").symlink_to(precious)

    assert probe("list", folder / "top").check().text.splitlines() == ["link 0 .\\link"]
    probe("copy", folder / "top", folder / "copy").check()
    assert not list((folder / "copy").iterdir())
    probe("move", folder / "top" / "link", folder / "moved")
    assert (precious / "plain.txt").exists()


def test_a_move_to_another_volume_copies_and_deletes(probe, folder):
    with tempfile.TemporaryDirectory(dir="/dev/shm") as other:
        assert os.stat(other).st_dev != folder.stat().st_dev
        (folder / "file").write_bytes(b"content")
        probe("move", folder / "file", Path(other, "file")).check()
        assert Path(other, "file").read_bytes() == b"content"
        assert not (folder / "file").exists()


INVALID_ARGUMENT = 0xE0010002


@pytest.fixture
def volume(wine, folder):
    """A folder that the prefix shows as the root of a drive R: and of the share \\\\kivhost\\data."""
    devices = wine.root / "dosdevices"
    (devices / "r:").symlink_to(folder)
    (devices / "unc" / "kivhost").mkdir(parents=True)
    (devices / "unc" / "kivhost" / "data").symlink_to(folder)
    (folder / "file").write_bytes(b"precious")
    yield folder
    (devices / "r:").unlink()
    shutil.rmtree(devices / "unc")


# Each root as a spelling of the volume and what follows it. Wine reaches no drive through GLOBALROOT or Global.
ROOTS = [("R:", "\\"), ("r:", "\\."), ("R:", "\\sub\\.."), ("\\\\?\\R:", "\\"), ("\\\\?\\R:", "\\sub\\..\\."),
         ("\\\\.\\R:", "\\"), ("\\??\\R:", ""),
         ("\\\\kivhost\\data", "\\"), ("\\\\kivhost\\DATA", ""), ("\\\\?\\UNC\\kivhost\\data", "\\"),
         ("\\??\\UNC\\kivhost\\data", "\\sub\\..")]


@pytest.mark.parametrize("volume_name, rest", ROOTS)
def test_a_tree_delete_refuses_the_root_of_a_volume_that_it_can_reach(probe, volume, volume_name, rest):
    (volume / "sub").mkdir()
    (volume / "sub" / "inner").write_bytes(b"")

    assert probe("delete", volume_name + rest).code == INVALID_ARGUMENT
    assert (volume / "file").read_bytes() == b"precious"

    # The same spelling one level down does reach the folder, so the refusal is what kept the file.
    probe("delete", volume_name + "\\sub").check()
    assert not (volume / "sub").exists()


# No table of names knows these: a link on the way leads back to the root. Only the folder that was opened can tell.
@pytest.mark.parametrize("spelling", ["R:\\sub\\up\\{name}", "\\\\?\\R:\\sub\\up\\{name}\\", "C:\\{name}\\sub\\up\\{name}",
                                      "\\\\kivhost\\data\\sub\\up\\{name}"])
def test_a_tree_delete_refuses_a_root_that_a_link_on_the_way_leads_to(probe, volume, spelling):
    (volume / "sub").mkdir()
    (volume / "sub" / "up").symlink_to(volume.parent)
    (volume / "below").mkdir()

    root = spelling.format(name=volume.name)
    assert probe("delete", root).code == INVALID_ARGUMENT
    assert (volume / "file").read_bytes() == b"precious"

    probe("delete", root.rstrip("\\") + "\\below").check()
    assert not (volume / "below").exists()
