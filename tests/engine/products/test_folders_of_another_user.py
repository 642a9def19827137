"""Folders that another user made where the setup installs, or beside its own: the setup writes into them, moves and
deletes nothing of theirs, wherever they lie. Wine reads what another host user owns as owned by S-1-5-7."""

import os

import pytest

from tests.support.setup.host import RUN_UI, EngineHost
from tests.support.setup.machine import Machine, files_in

ALL_PRODUCTS_FAILED = 0xE001F90E
ANOTHER_USER = 4242
# A base below the common application data, one that is that folder itself, and one elsewhere.
BASES = [r"C:\ProgramData", r"C:\ProgramData\Apps", r"C:\Games\Kiv"]


def make_theirs(folder, files=()):
    """A folder with its files, all of them another user's."""
    folder.mkdir(parents=True)
    for name in files:
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(b"theirs")
    for path in [folder, *folder.rglob("*")]:
        os.chown(path, ANOTHER_USER, ANOTHER_USER)


# Another user's folder in the place of one that the setup makes, or a link there to a folder of theirs elsewhere.
WHO = ["another user", "a link"]


def plant(wine, who, folder, files=()):
    """What `who` left at `folder`; answers the folder that holds their files."""
    if who == "another user":
        make_theirs(folder, files)
        return folder
    elsewhere = wine.drive_c / "elsewhere" / folder.name
    make_theirs(elsewhere, files)
    folder.parent.mkdir(parents=True, exist_ok=True)
    folder.symlink_to(elsewhere)
    return elsewhere


@pytest.mark.parametrize("who", WHO)
@pytest.mark.parametrize("base", BASES)
def test_a_product_folder_that_another_user_made_below_the_base_gets_nothing_and_stays(fresh_wine, package, base, who):
    machine = Machine(fresh_wine, base)
    theirs = plant(fresh_wine, who, machine.base / "runtime")
    with EngineHost(fresh_wine, package.folder) as engine:
        assert engine.prepare("/install=runtime")["action"] == RUN_UI
        assert engine.set("install_base_path", install_base_dir=base) == 0
        # The refused install is rolled back, and the roll-back deletes only what this run made.
        assert engine.execute()["result"] == ALL_PRODUCTS_FAILED
    machine.wait_for_cleanup()
    assert theirs.is_dir() and list(theirs.iterdir()) == []
    assert os.stat(theirs).st_uid == ANOTHER_USER


@pytest.mark.parametrize("who", WHO)
@pytest.mark.parametrize("base", [BASES[0], BASES[2]])
def test_a_removal_leaves_the_folders_that_another_user_made_beside_the_setup_folder(fresh_wine, package, base, who):
    machine = Machine(fresh_wine, base)
    with EngineHost(fresh_wine, package.folder) as engine:
        assert engine.prepare()["action"] == RUN_UI
        assert engine.set("install_base_path", install_base_dir=base) == 0
        assert engine.execute()["result"] == 0
    machine.wait_for_cleanup()
    beside = [plant(fresh_wine, who, machine.base / name, ["kivsetupx.exe", "deep/notes.txt"])
              for name in ("Setup.previous", "Setup.new")]
    # A file of another user's in a folder that the setup made stays too, and with it that folder.
    (machine.setup / "theirs.txt").write_bytes(b"theirs")
    os.chown(machine.setup / "theirs.txt", ANOTHER_USER, ANOTHER_USER)

    with EngineHost(fresh_wine, machine.setup) as engine:
        assert engine.prepare("/uninstall=all")["action"] == RUN_UI
        assert engine.execute()["result"] == 0
    machine.wait_for_cleanup()
    for folder in beside:
        assert files_in(folder) == {"kivsetupx.exe": b"theirs", "deep/notes.txt": b"theirs"}, folder
    assert sorted(path.name for path in machine.setup.iterdir()) == ["theirs.txt"]


@pytest.mark.parametrize("who", WHO)
def test_each_start_goes_on_past_the_folders_that_another_user_made_beside_the_setup_folder(fresh_wine, package, who):
    """A start takes away the folders beside the setup's that no journal names, but not theirs: it warns and goes on,
    and so does the start after it."""
    machine = Machine(fresh_wine, BASES[0])
    with EngineHost(fresh_wine, package.folder) as engine:
        assert engine.prepare()["action"] == RUN_UI
        assert engine.set("install_base_path", install_base_dir=BASES[0]) == 0
        assert engine.execute()["result"] == 0
    machine.wait_for_cleanup()
    beside = [plant(fresh_wine, who, machine.base / name, ["kivsetupx.exe"])
              for name in ("Setup.previous", "Setup.new")]
    for folder in (package.folder, machine.setup, package.folder, machine.setup):
        with EngineHost(fresh_wine, folder) as engine:
            assert engine.prepare_as_bootstrap("/mode=offline")["action"] == RUN_UI, folder
        machine.wait_for_cleanup()
    for folder in beside:
        assert files_in(folder) == {"kivsetupx.exe": b"theirs"}, folder
