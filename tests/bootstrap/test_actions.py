"""What kivsetupx.exe does with each answer of an engine."""

import json
import shutil

import pytest

from tests.worker.engine_side import tamper
from tools.wine.prefix import wait_until

pytestmark = pytest.mark.display

RUN_UI, SHOW_ERROR, FAILED_REQUIREMENT, RELOAD, START_SETUP = range(1, 6)
INVALID_DATA, ALREADY_RUNNING, TOO_MANY_ROUNDS, OTHER_VERSION = 0xE0010045, 0xE001F921, 0xE001F90A, 0xE001F920
DOWNLOAD_FAILED, REBOOT_NEEDED, PATH_NOT_FOUND = 0xE0060006, 0xE001F90B, 0xE001003E
BAD_SIGNATURE = 0xA0018FA6
NEWER_SETUP_LOST, CRASHED = 0xE001F918, 0xC0000005


@pytest.fixture
def setup(build, tmp_path):
    return shutil.copy(build.bin / "kivsetupx.exe", tmp_path / "kivsetupx.exe")


def put_engine(build, folder, action, result=0, **members):
    folder.mkdir(exist_ok=True)
    shutil.copy(build.tests / "answering_engine.dll", folder / "kivsetupapix.dll")
    (folder / "commands.txt").touch()
    (folder / "answer.json").write_text(json.dumps({
        "data_version": 1, "action": action, "result": result - (result >> 31 << 32), "init_result": 0,
        "api_dll_dir": "", "setup_exe_path": "", "setup_exe_params": "", **members}))


def commands_in(folder):
    return (folder / "commands.txt").read_text().split()


def run_to_the_box(wine, build, setup):
    """The exit code and the box's text."""
    process = wine.start(setup)
    text = wine.run(build.tests / "message_box_probe.exe").check().text
    return process.wait().code, text


@pytest.mark.parametrize("answer, code, words, commands", [
    ({"action": SHOW_ERROR, "result": 0xE0011234}, 0xE0011234, "Installation failed.", ["prepare", "finalize"]),
    ({"action": SHOW_ERROR, "result": OTHER_VERSION}, OTHER_VERSION, "version", ["prepare", "finalize"]),
    ({"action": SHOW_ERROR, "result": DOWNLOAD_FAILED}, DOWNLOAD_FAILED, "unreachable", ["prepare", "finalize"]),
    ({"action": SHOW_ERROR, "result": REBOOT_NEEDED}, REBOOT_NEEDED, "Reboot needed.", ["prepare", "finalize"]),
    ({"action": FAILED_REQUIREMENT, "init_result": 1}, INVALID_DATA, "Windows", ["prepare"]),
    ({"action": FAILED_REQUIREMENT, "init_result": 2}, INVALID_DATA, "memory", ["prepare"]),
    ({"action": FAILED_REQUIREMENT, "init_result": 3}, INVALID_DATA, "Not enough hard-disk space.", ["prepare"]),
    ({"action": FAILED_REQUIREMENT, "init_result": 4}, ALREADY_RUNNING, "already", ["prepare"]),
    ({"action": SHOW_ERROR, "setup_exe_params": None}, INVALID_DATA, "Installation failed.", ["prepare"]),
    ({"action": 0}, INVALID_DATA, "Installation failed.", ["prepare"]),
])
def test_a_failure_is_shown_and_is_the_exit_code(wine, build, setup, tmp_path, answer, code, words, commands):
    put_engine(build, tmp_path, **answer)
    exit_code, text = run_to_the_box(wine, build, setup)
    assert (exit_code, commands_in(tmp_path)) == (code, commands)
    assert words in text and text.endswith(f" (0x{code:08X})")


def test_a_success_and_an_update_show_no_box(wine, build, setup, tmp_path):
    put_engine(build, tmp_path, SHOW_ERROR)
    assert wine.run(setup).code == 0
    put_engine(build, tmp_path, SHOW_ERROR, result=OTHER_VERSION)
    assert wine.run(setup, "/update").code == OTHER_VERSION
    assert wine.run(setup, "/pck=data").code == OTHER_VERSION


def test_a_changed_engine_or_browser_library_is_not_loaded(wine, build, setup, tmp_path):
    put_engine(build, tmp_path, RUN_UI)
    tamper(shutil.copy(tmp_path / "kivsetupapix.dll", tmp_path / "libcef.dll"))
    for _ in ("the browser library", "the engine"):
        code, text = run_to_the_box(wine, build, setup)
        assert (code, commands_in(tmp_path)) == (BAD_SIGNATURE, ["prepare", "finalize"])
        assert "library" in text.lower()
        shutil.copy(tmp_path / "libcef.dll", tmp_path / "kivsetupapix.dll")


@pytest.mark.parametrize("empty", ["chromium_dll_dir", "ui_dll_dir"])
def test_an_empty_folder_loads_no_interface_by_its_bare_name(wine, build, setup, tmp_path, empty):
    put_engine(build, tmp_path, RUN_UI)
    for name in ("libcef.dll", "kivsetupuix.dll"):
        shutil.copy(tmp_path / "kivsetupapix.dll", tmp_path / name)
    folders = {"data_version": 1, "chromium_dll_dir": wine.name(tmp_path), "ui_dll_dir": wine.name(tmp_path), empty: ""}
    (tmp_path / "folders.json").write_text(json.dumps(folders))
    assert wine.run(setup, "/update", cwd=tmp_path).code == PATH_NOT_FOUND
    assert commands_in(tmp_path) == ["prepare", "finalize"]


def test_a_newer_engine_takes_over_but_not_without_end(wine, build, setup, tmp_path):
    newer = tmp_path / "newer"
    put_engine(build, tmp_path, RELOAD, api_dll_dir=wine.name(newer))
    put_engine(build, newer, SHOW_ERROR)
    assert wine.run(setup).code == 0
    assert (commands_in(tmp_path), commands_in(newer)) == (["prepare"], ["prepare", "finalize"])

    (newer / "commands.txt").unlink()
    put_engine(build, newer, RELOAD, api_dll_dir=wine.name(newer))
    assert wine.run(setup, "/update", f"/apidlldir={wine.name(newer)}").code == TOO_MANY_ROUNDS
    assert commands_in(newer) == ["prepare"] * 10


def test_a_newer_setup_is_started_only_with_its_signature(wine, build, setup, tmp_path):
    newer = tmp_path / "newer"
    put_engine(build, newer, SHOW_ERROR)
    program = shutil.copy(setup, newer / setup.name)
    put_engine(build, tmp_path, START_SETUP, setup_exe_path=wine.name(program), setup_exe_params=" /update")
    tamper(program)
    assert wine.run(setup, "/update").code == BAD_SIGNATURE

    shutil.copy(setup, program)
    assert wine.run(setup).code == 0
    wait_until(lambda: commands_in(newer) == ["prepare", "finalize"], "the newer setup")
    assert commands_in(tmp_path) == ["prepare", "prepare"]


def test_a_newer_setup_answers_for_the_run_and_shows_its_own_failure(wine, build, setup, tmp_path):
    """The run that started it waits for it: its exit code is the newer one's, and only the newer one shows a box."""
    newer = tmp_path / "newer"
    newer.mkdir()
    program = shutil.copy(setup, newer / setup.name)
    failure = 0xE0011234
    for options, params in [(["/update"], " /update"), ([], "")]:
        put_engine(build, newer, SHOW_ERROR, result=failure)
        put_engine(build, tmp_path, START_SETUP, setup_exe_path=wine.name(program), setup_exe_params=params)
        if options:
            assert wine.run(setup, *options).code == failure
        else:
            code, text = run_to_the_box(wine, build, setup)
            assert (code, text) == (failure, f"Installation failed. (0x{failure:08X})")
        assert commands_in(newer) == ["prepare", "finalize"]
        (newer / "commands.txt").unlink()



@pytest.mark.parametrize("killed, code", [(0, NEWER_SETUP_LOST), (1, NEWER_SETUP_LOST), (CRASHED, CRASHED)],
                         ids=["killed with 0", "killed with 1", "crashed"])
def test_a_newer_setup_that_ends_without_answering_fails_the_run(wine, build, setup, tmp_path, killed, code):
    """Whatever code its killer gave it, a newer setup that never got to its result is a failure, and the run that
    waited for it shows that, since the newer one showed nothing."""
    newer = tmp_path / "newer"
    program = shutil.copy(setup, newer.mkdir() or newer / setup.name)
    put_engine(build, newer, SHOW_ERROR)
    (newer / "ends.txt").write_text(str(killed))
    for options, params in [(["/update"], " /update"), ([], "")]:
        put_engine(build, tmp_path, START_SETUP, setup_exe_path=wine.name(program), setup_exe_params=params)
        if options:
            assert wine.run(setup, *options).code == code
        else:
            assert run_to_the_box(wine, build, setup) == (code, f"Installation failed. (0x{code:08X})")
        assert commands_in(newer) == ["prepare"]
        (newer / "commands.txt").write_text("")
