"""A removal of the setup itself: its backup folder goes now, or at the restart only where a file in it is in use."""


import shutil

from tests.support.immutable import immutable
from tests.support.setup.host import RUN_UI, EngineHost
from tests.support.setup.machine import Machine
from tests.worker.engine_side import SHARE_READ, EngineSide

NOT_SUPPORTED = 0xE0010054
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"


def pending(wine):
    """What is left for the restart below the shared data folder, or in the folder that stood in for it."""
    text = wine.builtin("reg", "query", SESSION_MANAGER, "/v", "PendingFileRenameOperations").text.lower()
    return [name for name in (r"c:\programdata\kiv", r"c:\precious") if name in text]


def install_and_remove(machine, package):
    """Installs the sample at the first step, and removes it at the second."""
    with EngineHost(machine.wine, package.folder) as engine:
        assert engine.prepare()["action"] == RUN_UI
        assert engine.execute()["result"] == 0
    machine.wait_for_cleanup()
    yield
    with EngineHost(machine.wine, machine.setup) as engine:
        assert engine.prepare("/uninstall=all")["action"] == RUN_UI
        engine.execute()
    machine.wait_for_cleanup()
    yield


def test_a_backup_folder_in_use_goes_at_the_restart(fresh_wine, build, package):
    machine = Machine(fresh_wine)
    steps = install_and_remove(machine, package)
    next(steps)
    held = machine.backup / "held.txt"
    held.write_bytes(b"held")
    with EngineSide(fresh_wine, build, fresh_wine.drive_c / "holder") as holder:
        assert holder("hold", held, SHARE_READ) == 0
        next(steps)
    # It waits for the restart under a name of its own, so the backup folder of a later install keeps its files then.
    [aside] = machine.backup.parent.glob("Setup.kiv-*")
    assert (aside / "Setup/held.txt").exists() and pending(fresh_wine) == [r"c:\programdata\kiv"]
    machine.backup.mkdir()
    (machine.backup / "held.txt").write_bytes(b"later")
    fresh_wine.reboot()
    assert not aside.exists() and (machine.backup / "held.txt").read_bytes() == b"later"


def test_a_backup_folder_that_may_not_be_deleted_is_not_left_for_the_restart(fresh_wine, package):
    machine = Machine(fresh_wine)
    steps = install_and_remove(machine, package)
    next(steps)
    with immutable(machine.backup / "package_bck.cfg"):
        next(steps)
    assert pending(fresh_wine) == []
    fresh_wine.reboot()
    assert (machine.backup / "package_bck.cfg").exists()


def test_nothing_is_left_for_the_restart_where_the_shared_data_folder_is_a_link(fresh_wine, package):
    """The install fails, and the clean-up after it removes the setup again."""
    machine = Machine(fresh_wine)
    precious = fresh_wine.drive_c / "precious"
    for name in ("Setup/app.exe", "Setup/deep/lib.dll"):
        (precious / name).parent.mkdir(parents=True, exist_ok=True)
        (precious / name).write_bytes(b"precious")
    shutil.rmtree(machine.backup.parent, ignore_errors=True)
    machine.backup.parent.symlink_to(precious)
    with EngineHost(fresh_wine, package.folder) as engine:
        assert engine.prepare()["action"] == RUN_UI
        assert engine.execute()["result"] == NOT_SUPPORTED
    machine.wait_for_cleanup()
    assert pending(fresh_wine) == []
    fresh_wine.reboot()
    assert sorted(str(path.relative_to(precious)) for path in precious.rglob("*.*")) == ["Setup/app.exe",
                                                                                         "Setup/deep/lib.dll"]
