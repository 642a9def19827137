"""How the worker starts and ends, whom it serves, and what it agrees to load."""

import re
import shutil

import pytest

from tests.ipc.wire import u32
from tests.worker.engine_side import NOT_CONNECTED, WORKER, failed, tamper, worker_log

TIMEOUT = 0xA0010004
CLASS_ID = bytes([4, 3, 2, 1, 6, 5, 8, 7, *range(9, 17)])


def test_one_worker_runs_at_a_time_and_another_can_follow(idle_engine, folder):
    engine = idle_engine
    assert engine("write", folder / "early", "") == NOT_CONNECTED
    first = engine.start_worker()
    assert engine.start_worker() == first
    assert engine.stop_worker() == 0

    engine.start_worker()
    assert engine("write", folder / "late", "") == 0
    assert engine.stop_worker() == 0


def test_a_tampered_worker_is_never_started(idle_engine):
    tamper(idle_engine.folder / WORKER)
    code, process_id = idle_engine.ask("start", idle_engine.folder)
    assert failed(code) and process_id == u32(0)


def test_a_program_that_ends_without_connecting_ends_the_wait(idle_engine, build):
    shutil.copy(build.tests / "command_line_recorder.exe", idle_engine.folder / WORKER)
    assert idle_engine("start", idle_engine.folder) == TIMEOUT


def test_the_worker_serves_only_the_process_that_started_it(wine, build, idle_engine):
    pipe = idle_engine.ask("pipe")[1].decode("utf-16-le")
    for name in (pipe, "nobody-listens"):
        assert wine.run(build.bin / WORKER, f"/pipe={name}").code == NOT_CONNECTED


def test_it_gives_the_machine_an_id_that_stays(fresh_wine, build):
    for _ in range(2):
        fresh_wine.run(build.bin / WORKER, "/pipe=nobody-listens")
    first, second = re.findall(r"\[WORKER\] .*STR:([0-9a-fA-F]{32})-", worker_log(fresh_wine, build))
    assert first == second and len(set(first)) > 1


def test_without_a_mode_it_only_says_so_in_its_own_log(fresh_wine, build):
    assert fresh_wine.run(build.bin / WORKER).code == 0
    assert "WORKER.APP" in worker_log(fresh_wine, build)
    assert not list(fresh_wine.drive_c.glob("users/*/AppData/Local/KivSetupLog/setup.log"))


@pytest.mark.parametrize("binary", ["hosted_module", "hosted_module.dll"])
def test_a_signed_module_is_hosted_until_the_worker_ends(engine, build, folder, binary):
    shutil.copy(build.tests / "hosted_module.dll", folder)
    assert engine("describe", "hosted", folder, CLASS_ID, binary) == 0
    assert engine.send("unknown", 7) == (0, b"")
    for code in (7, 20):
        assert engine.send("hosted", code) == (code + 1, u32(engine.start_worker()))

    assert not (folder / "finished").exists()
    assert engine.stop_worker() == 0
    assert (folder / "finished").exists()


def test_an_unsigned_or_tampered_module_is_refused(engine, build, folder):
    for name in ("hosted_module_unsigned", "hosted_module"):
        shutil.copy(build.tests / f"{name}.dll", folder)
    tamper(folder / "hosted_module.dll")
    for name in ("hosted_module_unsigned", "hosted_module", "missing"):
        assert engine("describe", "hosted", folder, CLASS_ID, name) == 0
        assert engine.send("hosted", 7) == (0, b"")
    assert engine.stop_worker() == 0
