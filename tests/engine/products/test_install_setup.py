"""A first install of the setup that ends before the setup is recorded, or that does not begin."""

import json
import os

import pytest

from tests.support.setup.host import RUN_UI, EngineHost
from tests.support.setup.machine import Machine, files_in

BASE = r"C:\Games\Kiv"
ELSEWHERE = r"C:\Elsewhere\Kiv"
NOT_SUPPORTED = 0xE0010054
# Version 1.0 of build 9, packed as the setup writes it.
NEWER_SETUP = 1 << 48 | 9
ANOTHER_USER = 4242  # Wine reads what another host user owns as owned by S-1-5-7.


def test_a_first_install_that_fails_leaves_the_next_run_free_to_choose_the_base(fresh_wine, package):
    machine = Machine(fresh_wine, BASE)
    machine.base.mkdir(parents=True)
    # A file where the setup's own folder must go, so that its first copy fails.
    machine.setup.write_bytes(b"")
    failed = EngineHost(fresh_wine, package.folder)
    assert failed.load_result == 0
    assert failed.prepare()["action"] == RUN_UI
    assert failed.set("install_base_path", install_base_dir=BASE) == 0
    # The setup ends before its clean-up removes what it recorded, as at a power cut.
    failed.hold("notes:product_cleanup_finished")
    failed.run("execute")
    failed.wait_for("notes:product_cleanup_finished")
    fresh_wine.kill(failed.process.id)
    machine.wait_for_cleanup()
    assert "install_base_path" not in (machine.setup_record() or {})

    with EngineHost(fresh_wine, package.folder) as engine:
        assert engine.prepare()["action"] == RUN_UI
        assert engine.get("install_base_path")["install_base_dir"] != BASE
        assert engine.set("install_base_path", install_base_dir=r"C:\Elsewhere\Kiv") == 0


# What an install cut short in the setup's registration leaves: this build writes Version last, and an earlier one
# wrote it with the files, before the other values.
@pytest.mark.parametrize("missing", ["Version", "Setup_exe_path"])
def test_a_registration_that_an_install_did_not_finish_is_no_installed_setup(fresh_wine, package, missing):
    machine = Machine(fresh_wine, BASE)
    registration = {"Dir": BASE + r"\Setup", "install_base_path": BASE, "beta": "1",
                    "Setup_exe_path": BASE + r"\Setup\kivsetupx.exe", "Version": str(NEWER_SETUP)}
    del registration[missing]
    machine.set_setup_record(**registration)
    with EngineHost(fresh_wine, package.folder) as engine:
        # No newer setup, nor a beta, holds this one back, and no installed one holds the base.
        assert engine.prepare("/install=runtime")["action"] == RUN_UI
        assert engine.set("install_base_path", install_base_dir=ELSEWHERE) == 0
        assert engine.execute()["result"] == 0
    machine.wait_for_cleanup()
    record = machine.setup_record()
    assert (record["install_base_path"], record["Setup_exe_path"]) == (ELSEWHERE, ELSEWHERE + r"\Setup\kivsetupx.exe")
    assert "beta" not in record and int(record["Version"]) < NEWER_SETUP


# A first install into a base of the user's choice that ends in the middle of replacing the setup's files: the base is
# recorded only as the one that the install copies into, and the next start settles the setup's folder there, as its
# own. Without that record the folder is not the setup's, and nothing there is touched.
@pytest.mark.parametrize("copying_there", [True, False], ids=["copied into", "never chosen"])
def test_the_next_start_settles_the_setup_folder_below_the_base_that_an_install_was_copying_into(fresh_wine, package,
                                                                                                 copying_there):
    machine = Machine(fresh_wine, BASE)
    for folder, content in ((machine.setup, b"new"), (machine.base / "Setup.previous", b"old")):
        folder.mkdir(parents=True)
        (folder / "version.txt").write_bytes(content)
    (machine.base / "Setup.new").mkdir()
    machine.backup.mkdir(parents=True)
    journal = machine.backup / "replacement.json"
    journal.write_text(json.dumps({"folder": BASE + r"\Setup", "product": "", "files": ["version.txt"],
                                   "builds": {"setup": 2}, "version": "2"}))
    if copying_there:
        machine.set_setup_record(copy_base_path=BASE)
    with EngineHost(fresh_wine, package.folder) as engine:
        assert engine.prepare()["action"] == RUN_UI
    machine.wait_for_cleanup()
    assert not journal.exists()
    if copying_there:
        assert (files_in(machine.setup), sorted(path.name for path in machine.base.iterdir())) == \
            ({"version.txt": b"old"}, ["Setup"])
    else:
        assert files_in(machine.setup) == {"version.txt": b"new"}
        assert files_in(machine.base / "Setup.previous") == {"version.txt": b"old"}


def test_a_base_whose_way_another_user_made_after_it_was_chosen_gets_nothing(fresh_wine, package):
    machine = Machine(fresh_wine, r"C:\Elsewhere\Kiv")
    theirs = machine.base.parent
    with EngineHost(fresh_wine, package.folder) as engine:
        assert engine.prepare()["action"] == RUN_UI
        # Nothing of the way is there yet, so nothing of it is another user's.
        assert engine.set("install_base_path", install_base_dir=r"C:\Elsewhere\Kiv") == 0
        theirs.mkdir()
        os.chown(theirs, ANOTHER_USER, ANOTHER_USER)
        assert engine.execute()["result"] == NOT_SUPPORTED
    machine.wait_for_cleanup()
    assert list(theirs.iterdir()) == []
    assert "install_base_path" not in (machine.setup_record() or {})


# The shared data folder is the machine's: a folder that the user's own shell folders name instead gets nothing.
def test_the_setup_keeps_its_data_in_the_machines_folder_whatever_the_users_values_name(fresh_wine, package):
    elsewhere = r"C:\users\Public\elsewhere"
    for key in ("User Shell Folders", "Shell Folders"):
        fresh_wine.builtin("reg", "add", rf"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\{key}", "/v",
                           "Common AppData", "/d", elsewhere, "/f").check()
    machine = Machine(fresh_wine)
    with EngineHost(fresh_wine, package.folder) as engine:
        assert engine.prepare()["action"] == RUN_UI
        assert engine.execute()["result"] == 0
    machine.wait_for_cleanup()
    assert (machine.backup / "package_bck.cfg").is_file()
    assert not fresh_wine.path(elsewhere).exists()
