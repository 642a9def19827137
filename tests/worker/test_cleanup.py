"""The copy of the worker that outlives the setup."""

import re
import shutil
import subprocess

import pytest

from tests.ipc.wire import text, u32
from tests.support.immutable import immutable
from tests.worker.engine_side import INVALID_ARGUMENT, SHARE_READ, WORKER, EngineSide, tamper, worker_log
from tools.wine.prefix import wait_until


SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"


def make_tree(folder):
    (folder / "below").mkdir(parents=True)
    (folder / "below" / "read-only").touch(mode=0o444)
    return folder


@pytest.fixture
def recorder(build, folder):
    return folder / shutil.copy(build.tests / "command_line_recorder.exe", folder)


def options_of(recorder):
    file = recorder.with_suffix(".exe.options")
    wait_until(file.exists, "the armed program")
    return file.read_text(encoding="utf-16-le")


def test_it_deletes_only_after_the_setup_has_ended(fresh_wine, build):
    wine = fresh_wine
    first, last = make_tree(wine.drive_c / "first - one"), make_tree(wine.drive_c / "last")
    with EngineSide(wine, build, wine.drive_c / "engine") as engine:
        engine.start_worker()
        assert engine.arm_cleanup(None, engine.process.id, first, wine.drive_c / "missing" / "too", last) == 0
        assert engine.stop_worker() == 0

        waiting = re.compile(rf"CLEANUP.*0x{engine.process.id:08x}")
        wait_until(lambda: waiting.search(worker_log(wine, build)), "the clean-up to name its process")
        # A whole further session, in which a clean-up that did not wait would be done.
        engine.start_worker()
        assert engine.stop_worker() == 0
        assert (first / "below" / "read-only").exists() and last.exists()
    wait_until(lambda: not first.exists() and not last.exists(), "the folders to go")


def test_it_also_runs_after_the_engine_was_killed(wine, engine, folder):
    tree = make_tree(folder / "tree")
    assert engine.arm_cleanup(None, engine.process.id, tree) == 0
    wine.kill(engine.process.id)
    wait_until(lambda: not tree.exists(), "the folder to go")
    # It still holds the setup's instance a moment after the folder went, which would refuse a later test's setup.
    wait_until(lambda: not wine.processes("/cleanDirs"), "the clean-up to end")


def test_a_locked_folder_waits_for_the_restart_and_the_target_of_a_link_stays(fresh_wine, build):
    wine = fresh_wine
    locked, precious, free = (make_tree(wine.drive_c / name) for name in ("locked", "precious", "free"))
    (wine.drive_c / "link").symlink_to(precious)
    (locked / "held").touch()
    (locked / "below" / "link").symlink_to(precious)
    with EngineSide(wine, build, wine.drive_c / "holder") as holder:
        assert holder("hold", locked / "held", SHARE_READ) == 0
        result = wine.run(build.bin / WORKER, "/pipe=unused", "/pid=junk", r"/cleanDirs=C:\locked||C:\link|C:\free")
    assert result.code == 0
    assert not free.exists()
    # What waits for the restart went to a name of its own, so a later folder of that name loses nothing then.
    [aside] = wine.drive_c.glob("locked.kiv-*")
    assert (aside / "locked" / "held").exists() and not locked.exists()
    locked.mkdir()
    (locked / "held").write_bytes(b"later")

    wine.reboot()
    assert not (aside / "locked" / "held").exists()
    assert (locked / "held").read_bytes() == b"later"
    assert (precious / "below" / "read-only").exists()


def test_a_file_that_may_not_be_deleted_is_not_left_for_the_restart(fresh_wine, build):
    wine = fresh_wine
    kept = make_tree(wine.drive_c / "kept")
    (kept / "fixed").touch()
    with immutable(kept / "fixed"):
        result = wine.run(build.bin / WORKER, "/pipe=unused", "/pid=junk", r"/cleanDirs=C:\kept")
        assert result.code == 0
        assert "kept" not in wine.builtin("reg", "query", SESSION_MANAGER, "/v", "PendingFileRenameOperations").text
    assert not (kept / "below").exists() and (kept / "fixed").exists()


def test_no_folder_goes_while_another_setup_runs(wine, build):
    tree = make_tree(wine.drive_c / "in_use")
    clean_up = (build.bin / WORKER, "/pipe=unused", "/pid=junk", f"/cleanDirs={wine.name(tree)}")
    other = wine.start(build.tests / "instance_probe.exe", stdin=subprocess.PIPE)
    wait_until(lambda: other.output, "the other setup to take the instance mutex")
    assert other.output.split() == [b"0", b"0", b"0"]
    assert wine.run(*clean_up).code == 0
    assert (tree / "below" / "read-only").exists()

    other.stdin.close()
    other.wait().check()
    assert wine.run(*clean_up).code == 0
    assert not tree.exists()


def setup_that_got_in(wine, build, clean_up):
    """Starts another setup; it is answered if it took the instance mutex, and ends at once if it did not."""
    assert clean_up.running, "the clean-up ended before another setup could start"
    other = wine.start(build.tests / "instance_probe.exe", stdin=subprocess.PIPE)
    wait_until(lambda: other.output, "the other setup to look at the instance mutex")
    if other.output.split() == [b"0", b"0", b"0"]:
        return other
    other.stdin.close()
    other.wait().check()
    return None


def test_a_setup_that_starts_while_a_locked_folder_waits_runs_and_keeps_the_folder(fresh_wine, build):
    wine = fresh_wine
    locked = make_tree(wine.drive_c / "locked")
    (locked / "held").touch()
    with EngineSide(wine, build, wine.drive_c / "holder") as holder:
        assert holder("hold", locked / "held", SHARE_READ) == 0
        clean_up = wine.start(build.bin / WORKER, "/pipe=unused", "/pid=junk", r"/cleanDirs=C:\locked")
        wait_until(lambda: not (locked / "below").exists(), "the first try")
        # The clean-up holds the instance until its first try has ended, which the folder alone does not show.
        other = wait_until(lambda: setup_that_got_in(wine, build, clean_up), "a setup to start while the folder waits")
        assert clean_up.wait().code == 0
    other.stdin.close()
    other.wait().check()
    wine.reboot()
    assert (locked / "held").exists()


def test_the_last_arming_counts_and_a_refused_one_does_not(engine, recorder):
    assert engine.arm_cleanup(None, 11, text("C:\\replaced")) == 0
    assert engine.arm_cleanup(recorder, 22, text("C:\\a b\\"), text("C:\\c\\")) == 0
    for hostile in ('C:\\a" /restart /timeout=0 "', "C:\\a|C:\\b", "C:\\a\0b"):
        assert engine.arm_cleanup(None, 33, text("C:\\fine"), text(hostile)) == INVALID_ARGUMENT
    assert engine.stop_worker() == 0
    # The backslash before the closing quote is doubled, or it would make that quote part of the folder.
    assert options_of(recorder) == r'/pid=22 /cleanDirs="C:\a b\|C:\c\\"'


def test_the_copy_runs_in_its_own_folder(wine, engine, recorder):
    """Windows deletes no folder that is a process's current one, and the engine's may well be one of those armed."""
    assert engine.arm_cleanup(recorder, 22, text("C:\\somewhere")) == 0
    assert engine.stop_worker() == 0
    options_of(recorder)
    current = recorder.with_suffix(".exe.folder").read_text(encoding="utf-16-le")
    assert current.lower() == wine.name(recorder.parent).lower()


@pytest.mark.parametrize("close, ending", [(b"\0", ""), (b"\7", " /closeapps")])
def test_an_armed_restart_is_passed_on(engine, recorder, close, ending):
    assert engine.arm_cleanup(recorder, 22) == 0
    assert engine.request(301, close, u32(1500), u32(44)) == 0
    assert engine.stop_worker() == 0
    assert options_of(recorder) == "/pid=44 /restart /timeout=1500" + ending


def test_a_tampered_program_is_not_started(wine, build, engine, recorder):
    tamper(recorder)
    assert engine.arm_cleanup(recorder, 5050) == 0
    assert engine.stop_worker() == 0
    # The worker traces the options of every program that it starts, before it ends.
    log = worker_log(wine, build)
    assert wine.name(recorder) in log and "/pid=5050" not in log
    assert not recorder.with_suffix(".exe.options").exists()
