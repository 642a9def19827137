r"""The shared data folders that the elevated side makes its own, judged by the host's file system.

Wine keeps no access list of a file: it reads a file's owner from its host owner (another host user's is S-1-5-7) and
grants from its mode, and it turns the access list given when a folder is made into that folder's mode.
"""

import os
import shutil
import stat

import pytest

from tests.support.file_events import FileEvents
from tests.support.immutable import immutable

ANOTHER_USER = 4242
NOT_SUPPORTED = 0xE0010054
MOST_MOVED_ASIDE = 8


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


def refusal(result):
    """The code, and what the probe printed as the thing in the way and its owner."""
    return result.code & 0xFFFFFFFF, result.text.split()


# A link is cheaper to plant than a folder. Where the system opens a link as itself, it is renamed aside like any entry
# in the way; where it follows every open, as Wine does, a rename through what it opened would move what the link
# leads to instead (into the shared data folder, as tried), so the link stays and is named in the refusal. What it
# leads to is neither moved nor looked into.
@pytest.mark.parametrize("level", ["Kiv", "Kiv/Setup"])
@pytest.mark.parametrize("owner", [None, ANOTHER_USER], ids=["this user's", "another user's"])
def test_a_link_in_place_of_a_shared_folder_leaves_what_it_leads_to_alone_and_is_named(probe, data, tmp_path, level,
                                                                                       owner):
    if level == "Kiv/Setup":
        assert probe("protect", r"C:\ProgramData\Kiv").code == 0
    target = tmp_path / "target"
    (target / "deeper").mkdir(parents=True)
    (target / "deeper" / "kept.dll").write_bytes(b"kept")
    link = data / level
    link.symlink_to(target)
    if owner:
        os.lchown(link, owner, owner)
    with FileEvents(target, target / "deeper") as events:
        code, named = refusal(probe("protect", rf"C:\ProgramData\{level}\tool"))
        seen = events.taken()

    assert (code, named) == (NOT_SUPPORTED, [rf"C:\ProgramData\{level}".replace("/", "\\")])
    assert link.is_symlink() and os.readlink(link) == str(target)
    assert content(target) == {"deeper": None, "deeper/kept.dll": b"kept"}
    assert {kind for _, kind, _ in seen} <= {"open", "close_nowrite"}
    assert not list(link.parent.glob(f"{link.name}.moved-*"))


# Where what is in the way cannot be moved, as a folder that another user holds open, nothing below it is made, and
# the refusal says what it is and whose.
def test_what_cannot_be_moved_aside_is_named_with_its_owner(probe, data):
    planted = data / "Kiv"
    plant(planted, "owned")
    with immutable(planted):
        assert refusal(probe("protect", r"C:\ProgramData\Kiv\Setup")) == (NOT_SUPPORTED, [r"C:\ProgramData\Kiv",
                                                                                          "S-1-5-7"])
    assert not list(data.glob("Kiv.moved-*")) and os.listdir(planted) == ["deeper"]


# What was moved aside stays for an administrator, so a name that someone makes again on every run fills the folder
# above only up to a bound: from there on the refusal names it.
def test_only_so_many_entries_are_moved_aside_at_one_name(probe, data):
    for run in range(MOST_MOVED_ASIDE):
        plant(data / "Kiv", "owned")
        assert probe("protect", r"C:\ProgramData\Kiv").code == 0, run
        shutil.rmtree(data / "Kiv")
    plant(data / "Kiv", "owned")
    assert refusal(probe("protect", r"C:\ProgramData\Kiv")) == (NOT_SUPPORTED, [r"C:\ProgramData\Kiv", "S-1-5-7"])
    assert len(list(data.glob("Kiv.moved-*"))) == MOST_MOVED_ASIDE
    assert (data / "Kiv").stat().st_uid == ANOTHER_USER
