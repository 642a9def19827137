r"""The shared data folders that the elevated side makes its own, judged by the host's file system.

Wine keeps no access list of a file: it reads a file's owner from its host owner (another host user's is S-1-5-7) and
grants from its mode, and it turns the access list given when a folder is made into that folder's mode.
"""

import os
import shutil
import stat

import pytest

from tests.support.file_events import FileEvents

ANOTHER_USER = 4242
NOT_SUPPORTED = 0xE0010054


@pytest.fixture
def probe(wine, build):
    return lambda *arguments: wine.run(build.tests / "protect_probe.exe", *arguments)


@pytest.fixture
def data(wine):
    top = wine.drive_c / "ProgramData"
    yield top
    for made in [*top.glob("Kiv*"), *top.glob("Common Files*")]:
        shutil.rmtree(made) if made.is_dir() and not made.is_symlink() else made.unlink()


def plant(path, how):
    """What another user may have left at `path`: a folder of theirs, one that everyone may change, or a file."""
    if how == "file":
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"in the way")
        return {"": b"in the way"}
    (path / "deeper").mkdir(parents=True)
    (path / "deeper" / "planted.dll").write_bytes(b"planted")
    if how == "owned":
        os.chown(path, ANOTHER_USER, ANOTHER_USER)
    else:
        path.chmod(0o777)  # Wine grants Everyone the right to write.
    return {"deeper": None, "deeper/planted.dll": b"planted"}


def content(path):
    if path.is_file():
        return {"": path.read_bytes()}
    return {str(entry.relative_to(path)): entry.read_bytes() if entry.is_file() else None for entry in path.rglob("*")}


@pytest.mark.parametrize("level", ["Kiv", "Kiv/Setup", "Common Files"])
@pytest.mark.parametrize("how", ["owned", "open", "file"])
def test_a_folder_that_another_user_may_change_is_moved_aside_unread_and_made_anew(probe, data, level, how):
    planted = data / level
    if level == "Kiv/Setup":
        assert probe("protect", r"C:\ProgramData\Kiv").code == 0
    held = plant(planted, how)
    inside = [planted, planted / "deeper"] if planted.is_dir() else []
    with FileEvents(planted.parent, *inside) as events:
        assert probe("protect", rf"C:\ProgramData\{level}\tool").code == 0
        seen = events.taken()

    aside = list(planted.parent.glob(f"{planted.name}.moved-*"))
    assert len(aside) == 1 and content(aside[0]) == held
    if how == "owned":
        assert aside[0].stat().st_uid == ANOTHER_USER
    # What it held was neither listed nor opened: the folder itself was opened only to judge it and to move it.
    assert {kind for folder, kind, name in seen if folder in inside} <= {"open", "close_nowrite", "move_self"}
    assert all(name == "" for folder, _, name in seen if folder in inside)
    assert [name for folder, kind, name in seen if folder == planted.parent and kind in ("moved_from", "moved_to")] == \
        [planted.name, aside[0].name]

    # The new folder is made with its access list in the create call: it never had another, as no change of its
    # mode follows, and the list leaves everyone else out.
    made = [(kind, name) for folder, kind, name in seen if folder == planted.parent and name == planted.name]
    assert ("create", planted.name) in made and ("attrib", planted.name) not in made
    for folder in (planted, planted / "tool"):
        assert stat.S_ISDIR(folder.stat().st_mode) and folder.stat().st_mode & 0o7 == 0, folder
    assert os.listdir(planted) == ["tool"]
    assert "WD" not in probe("owner", rf"C:\ProgramData\{level}").check().text


def test_a_folder_that_it_made_is_kept_as_it_is(probe, data):
    assert probe("protect", r"C:\ProgramData\Kiv\Setup").code == 0
    (data / "Kiv/Setup/package_bck.cfg").write_bytes(b"{}")
    before = [(data / level).stat().st_ino for level in ("Kiv", "Kiv/Setup")]
    with FileEvents(data, data / "Kiv") as events:
        assert probe("protect", r"C:\ProgramData\Kiv\Setup\tool").code == 0
        seen = events.taken()
    assert [(data / level).stat().st_ino for level in ("Kiv", "Kiv/Setup")] == before
    # Wine keeps no owner that a create call gives, so what this prefix made reads as its user's, as a folder made to
    # ask that and gone at once tells.
    assert not [event for event in seen if event[1] in ("moved_from", "attrib", "delete") and event[2] in ("Kiv", "Setup")]
    assert sorted(os.listdir(data / "Kiv/Setup")) == ["package_bck.cfg", "tool"]
    assert sorted(entry.name for entry in data.iterdir() if entry.name.startswith("Kiv")) == ["Kiv"]
    assert not list(data.glob("kiv-*.tmp"))


def test_a_link_in_place_of_a_shared_folder_is_refused_and_left(probe, data, tmp_path):
    (data / "Kiv").symlink_to(tmp_path)
    assert probe("protect", r"C:\ProgramData\Kiv\Setup").code & 0xFFFFFFFF == NOT_SUPPORTED
    assert (data / "Kiv").is_symlink() and os.listdir(tmp_path) == []
    assert not list(data.glob("*.moved-*"))
