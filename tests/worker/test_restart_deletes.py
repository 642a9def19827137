"""What the worker leaves for Windows to delete at the restart: only names that no other user can lead elsewhere."""

import os
import shutil

import pytest

from tests.worker.engine_side import SHARE_READ_AND_DELETE, EngineSide
from tests.worker.test_requests import ANOTHER_USER, MOVE_ASIDE, NOT_OWNER, NOT_SUPPORTED, files_in, make, record_install_base

SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"


def pending(wine):
    """What Windows is to rename or delete at the restart, as reg prints it."""
    return wine.builtin("reg", "query", SESSION_MANAGER, "/v", "PendingFileRenameOperations").text


def ask_for_the_restart(wine, build, *paths):
    """The worker's answers to 205 for each folder and to 204 at the restart for each file below it."""
    with EngineSide(wine, build, wine.drive_c / "engine") as engine:
        engine.start_worker()
        return [engine("delete_tree_at_reboot" if path.suffix == "" else "delete_at_reboot", path) for path in paths]


@pytest.fixture
def kiv(fresh_wine):
    r"""An empty C:\ProgramData\Kiv: the user's own, as Wine shows what this prefix makes."""
    top = fresh_wine.drive_c / "ProgramData/Kiv"
    shutil.rmtree(top, ignore_errors=True)
    top.mkdir()
    return top


SETUP = {"Setup/app.exe": b"app", "Setup/deep/lib.dll": b"lib"}


def test_nothing_is_left_for_the_restart_through_a_shared_data_folder_that_is_a_link(fresh_wine, build, kiv):
    wine = fresh_wine
    precious = make(wine.drive_c / "precious", SETUP)
    kiv.rmdir()
    kiv.symlink_to(precious)
    with EngineSide(wine, build, wine.drive_c / "engine") as engine:
        engine.start_worker()
        assert engine("delete_tree", kiv / "Setup") == NOT_SUPPORTED
        assert engine("delete_tree_at_reboot", kiv / "Setup") == NOT_SUPPORTED
        assert engine("delete_tree_at_reboot", kiv) == NOT_SUPPORTED
        assert engine("delete_at_reboot", kiv / "Setup/app.exe") == NOT_SUPPORTED
    assert "precious" not in pending(wine) and r"ProgramData\Kiv" not in pending(wine)
    wine.reboot()
    assert files_in(precious) == SETUP


@pytest.mark.parametrize("changeable", ["Kiv of another user", "Setup of another user", "Setup open to everyone"])
def test_nothing_is_left_for_the_restart_below_a_shared_data_folder_that_others_may_change(fresh_wine, build, kiv,
                                                                                           changeable):
    wine = fresh_wine
    make(kiv, SETUP)
    if changeable == "Setup open to everyone":
        (kiv / "Setup").chmod(0o777)  # Wine grants Everyone the right to write.
    else:
        os.chown(kiv if changeable.startswith("Kiv") else kiv / "Setup", ANOTHER_USER, ANOTHER_USER)
    # Whoever may change a folder there could put a link in place of what was named once the names are left.
    answers = ask_for_the_restart(wine, build, kiv / "Setup", kiv / "Setup/deep", kiv / "Setup/app.exe")
    assert answers == [NOT_SUPPORTED] * 3
    assert r"ProgramData\Kiv" not in pending(wine)
    wine.reboot()
    assert files_in(kiv) == SETUP


def test_a_tree_goes_at_the_restart_but_for_the_folders_in_it_that_others_may_change(fresh_wine, build, kiv):
    """And for the files of another user in it, which the setup did not make, and the folders that hold one."""
    wine = fresh_wine
    mixed = {"mine.txt": b"mine", "deeper/theirs.txt": b"theirs"}
    make(kiv, {**SETUP, "Setup/theirs/kept.txt": b"theirs", "Setup/open/kept.txt": b"open", "Setup/theirs.txt": b"x",
               **{f"Setup/mixed/{name}": data for name, data in mixed.items()}})
    precious = make(wine.drive_c / "precious", {"kept.txt": b"precious"})
    (kiv / "Setup/link").symlink_to(precious)
    for theirs in (kiv / "Setup/theirs", kiv / "Setup/theirs.txt", kiv / "Setup/mixed/deeper/theirs.txt"):
        os.chown(theirs, ANOTHER_USER, ANOTHER_USER)
    (kiv / "Setup/open").chmod(0o777)
    assert ask_for_the_restart(wine, build, kiv / "Setup/theirs.txt", kiv / "Setup") == [NOT_OWNER, 0]
    wine.reboot()
    # The entries that stay keep the top too.
    assert sorted(path.name for path in (kiv / "Setup").iterdir()) == ["link", "mixed", "open", "theirs", "theirs.txt"]
    assert (files_in(kiv / "Setup/theirs"), files_in(kiv / "Setup/open")) == ({"kept.txt": b"theirs"},
                                                                             {"kept.txt": b"open"})
    assert files_in(kiv / "Setup/mixed") == mixed
    assert files_in(precious) == {"kept.txt": b"precious"}


@pytest.mark.parametrize("linked", ["temporary folder", "install base", "elsewhere"])
def test_nothing_is_left_for_the_restart_through_a_link_on_the_way(fresh_wine, build, linked):
    wine = fresh_wine
    temp = wine.path(wine.builtin("cmd", "/c", "echo %TEMP%").check().text.strip())
    top = {"temporary folder": temp / "KivSetup_walk", "install base": wine.drive_c / "Base",
           "elsewhere": wine.drive_c / "Elsewhere"}[linked]
    if linked == "install base":
        record_install_base(wine, top)
    precious = make(wine.drive_c / "precious", SETUP)
    top.mkdir()
    (top / "install").symlink_to(precious)
    answers = ask_for_the_restart(wine, build, top / "install/Setup", top / "install/Setup/app.exe")
    assert answers == [NOT_SUPPORTED] * 2
    wine.reboot()
    assert files_in(precious) == SETUP


@pytest.mark.parametrize("recorded", [True, False], ids=["below the install base", "elsewhere"])
def test_nothing_is_left_for_the_restart_where_another_user_may_move_a_folder_on_the_way(fresh_wine, build, recorded):
    wine = fresh_wine
    theirs = make(wine.drive_c / "Theirs", {"Base/mine/a.dll": b"mine", "Base/a.dll": b"mine"})
    os.chown(theirs, ANOTHER_USER, ANOTHER_USER)
    if recorded:
        record_install_base(wine, theirs / "Base")
    answers = ask_for_the_restart(wine, build, theirs / "Base/mine", theirs / "Base/a.dll")
    assert answers == [NOT_SUPPORTED] * 2
    wine.reboot()
    assert files_in(theirs) == {"Base/mine/a.dll": b"mine", "Base/a.dll": b"mine"}



def test_a_file_in_use_in_a_folder_that_others_may_change_is_replaced_and_its_side_files_stay(fresh_wine, build):
    wine = fresh_wine
    top = make(wine.drive_c / "Open", {"from/a.dll": b"new", "to/a.dll": b"old", "to/a.dll.old": b"older"})
    os.chown(top / "to", ANOTHER_USER, ANOTHER_USER)
    with EngineSide(wine, build, wine.drive_c / "engine") as engine:
        engine.start_worker()
        assert engine("hold", top / "to/a.dll", SHARE_READ_AND_DELETE) == 0
        assert engine("copy", top / "from/a.dll", top / "to", MOVE_ASIDE) == 0
    assert files_in(top / "to") == {"a.dll": b"new", "a.dll.old": b"old", "a.dll.old.old": b"older"}
    assert "Open" not in pending(wine)
