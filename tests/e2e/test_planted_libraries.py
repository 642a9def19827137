"""A library that someone plants beside a program of the setup, under the name of one of Windows', never runs.

Wine prefers its own copy of a system library; told to search as Windows does, it looks in the program's folder first.
The names are those that the programs import or load while they run and that Windows does not map from its own folder:
bcrypt and crypt32 (libcurl), dbghelp (the dump tool), rsaenh (the crypto provider, which takes the first two along).
Names that only Wine's own libraries load, such as version.dll for user32.dll, are not planted: on Windows those come
with the system's own libraries. tests/shipped/ checks that every other import is one that Windows maps itself.
"""

import shutil

import pytest

# machine_id makes the id that a crash report carries.
from tests.crash.test_reports import ILLEGAL_INSTRUCTION, PRE_CHECK, UPLOAD, expect_report, machine_id, users_own
from tests.ipc.wire import text, u32
from tests.support import hosts
from tests.support.http_server import HttpServer
from tests.worker.engine_side import WORKER, EngineSide

PLANTED = ("bcrypt", "crypt32", "dbghelp", "rsaenh")


@pytest.fixture(scope="module")
def searching_as_windows(wine):
    return {"WINEDLLOVERRIDES": f"{wine.environment['WINEDLLOVERRIDES']};{','.join(PLANTED)}=n,b"}


def plant(build, folder):
    for name in PLANTED:
        shutil.copy(build.tests / "planted_library.dll", folder / f"{name}.dll")


def runs_of_planted(folder):
    """Each program that ran a planted library, which notes it in a file beside itself."""
    return {(marker.name, line) for marker in folder.glob("*.ran")
            for line in marker.read_bytes().decode("utf-16-le").splitlines()}


def test_the_worker_takes_no_library_from_its_folder(wine, build, searching_as_windows):
    worker = wine.drive_c / "package"
    worker.mkdir()
    for file in (build.bin / WORKER, build.bin / "kivfmwbasex.dll"):
        shutil.copy(file, worker)
    plant(build, worker)
    # The engine's own folder has nothing planted: it stands in for the engine, which lives in the setup's process.
    with EngineSide(wine, build, wine.drive_c / "engine", env=searching_as_windows) as engine:
        engine.number("start", worker)
        assert engine.request(207, worker / "note.txt", text("written"), u32(0)) == 0
        assert engine.stop_worker() == 0
    assert (worker / "note.txt").read_text(encoding="utf-8-sig") == "written"
    assert runs_of_planted(worker) == set()


def test_the_setup_and_its_dump_tool_take_no_library_from_their_folder(wine, build, tmp_path, searching_as_windows):
    folder = wine.drive_c / "setup"
    folder.mkdir()
    for name in ("kivsetupx.exe", "kivntdumpx.exe"):
        shutil.copy(build.bin / name, folder)
    shutil.copy(build.tests / "crashing_module.dll", folder / "kivsetupapix.dll")
    plant(build, folder)
    with hosts.turn_at(build, "KIV_CRASH_HOST"), HttpServer(int(build.settings["KIV_CRASH_PORT"])) as endpoint:
        endpoint.routes.update({PRE_CHECK: b"1 token", UPLOAD: b"OK"})
        process = wine.start(folder / "kivsetupx.exe", env={"CRASH": "fault"} | searching_as_windows)
        assert process.wait().code != 0
        # The dump tool wrote the dump, and the setup that it started again sent it.
        expect_report(endpoint, users_own(wine, "AppData/Local/KivSetupLog"), tmp_path, process.id, ILLEGAL_INSTRUCTION)
    assert runs_of_planted(folder) == set()
