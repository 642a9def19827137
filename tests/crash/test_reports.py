"""From a fault in the shipped programs to the endpoint, and what "kivsetupx /crash" makes of each answer."""

import hashlib
import os
import re
import shutil
import subprocess

import pytest

from tests.support import hosts
from tests.support.http_server import SILENCE, HttpServer, Reply
from tests.worker.engine_side import EngineSide, tamper
from tools.wine.prefix import wait_until

PRE_CHECK, UPLOAD = "/excpre_setup.php", "/uploader_setup.php"
NOT_FOUND, INVALID_DATA, TRANSFER_FAILED = 0xE001003D, 0xE0010045, 0xE0010055
ILLEGAL_INSTRUCTION = "c000001d"
FRAMEWORK_KEY = r"HKLM\SYSTEM\CurrentControlSet\Services\Kiv\Kiv2014"
GUID = "[0-9a-f]{8}(?:-[0-9a-f]{4}){3}-[0-9a-f]{12}"
OLD_FILES = {"old.exh": b"old", "old_M.dmp": b"old mini", "new.exh": b"new", "new_M.dmp": b"mini", "new_F.dmp": b"full"}


def users_own(wine, name):
    path, = wine.drive_c.glob(f"users/*/{name}")
    return path


@pytest.fixture(scope="module", autouse=True)
def machine_id(wine, build):
    """The worker makes it, as in any setup that has come as far as installing."""
    with EngineSide(wine, build, wine.drive_c / "first") as engine:
        engine.start_worker()
        assert engine.stop_worker() == 0


@pytest.fixture
def crash_folder(wine):
    folder = users_own(wine, "AppData/Local/KivSetupLog")
    for name in left_in(folder):
        (folder / name).unlink()
    return folder


@pytest.fixture
def old_crashes(crash_folder):
    for age, (name, content) in enumerate(OLD_FILES.items()):
        (crash_folder / name).write_bytes(content)
        os.utime(crash_folder / name, (1e9 + age, 1e9 + age))
    return crash_folder


@pytest.fixture
def setup(wine, build, tmp_path):
    """A setup whose engine crashes."""
    folder = wine.drive_c / f"the setup {tmp_path.name}"
    folder.mkdir()
    for name in ("kivsetupx.exe", "kivntdumpx.exe"):
        shutil.copy(build.bin / name, folder)
    shutil.copy(build.tests / "crashing_module.dll", folder / "kivsetupapix.dll")
    return folder / "kivsetupx.exe"


@pytest.fixture
def endpoint(build):
    with hosts.turn_at(build, "KIV_CRASH_HOST"), HttpServer(int(build.settings["KIV_CRASH_PORT"])) as server:
        server.routes.update({PRE_CHECK: b"1 token", UPLOAD: b"OK"})
        yield server


@pytest.fixture
def framework(wine, build):
    """An installed framework's dump tools, which write into the temporary folder."""
    folder = wine.drive_c / "framework"
    folder.mkdir()
    for name in ("kivntdumpx.exe", "kivdumpx.exe"):
        shutil.copy(build.bin / "kivntdumpx.exe", folder / name)
    wine.builtin("reg", "add", FRAMEWORK_KEY, "/v", "KivDir", "/d", wine.name(folder), "/f").check()
    yield folder
    wine.builtin("reg", "delete", FRAMEWORK_KEY, "/f").check()
    shutil.rmtree(folder)


def left_in(folder):
    return {file.name for file in folder.iterdir() if file.suffix in (".exh", ".dmp", ".cab", ".txt")}


def members_of(upload, scratch):
    """The files in an upload's cabinet, once its digest and name have been checked."""
    form = upload.form()
    assert form["upfsha[]"] == hashlib.sha1(form["upfiles[]"]).hexdigest()
    name = upload.parts()["upfiles[]"].get_filename()
    computer = re.fullmatch(rf"{GUID}\[({GUID})\]\.cab", name)[1]
    (scratch / "report.cab").write_bytes(form["upfiles[]"])
    subprocess.run(["cabextract", "-q", "-d", scratch / "report", scratch / "report.cab"], check=True)
    members = {file.name: file.read_bytes() for file in (scratch / "report").iterdir()}
    assert re.fullmatch(rf"KIV Version: \d+\.\d+\.\d+\.\d+\r\nComputer ID: {computer}\r\n",
                        members.pop(name.removesuffix(".cab") + ".txt").decode())
    return members


def expect_report(endpoint, crash_folder, scratch, process_id, code):
    endpoint.wait_for(UPLOAD)
    (pre_check,), (upload,) = endpoint.requests_to(PRE_CHECK), endpoint.requests_to(UPLOAD)
    members = members_of(upload, scratch)
    assert sorted(members) == [f"setup_{process_id}.exh", f"setup_{process_id}_M.dmp"]
    assert members[f"setup_{process_id}_M.dmp"].startswith(b"MDMP")
    assert members[f"setup_{process_id}.exh"] == pre_check.form()["excpre"]
    assert pre_check.form()["excpre"].startswith(f"code={code}".encode())
    assert re.fullmatch(GUID, pre_check.form()["guid"]) and upload.form()["guid"] == pre_check.form()["guid"]
    wait_until(lambda: not left_in(crash_folder), "the crash files to go")


@pytest.mark.parametrize("way, code", [
    ("fault", ILLEGAL_INSTRUCTION), ("thread", ILLEGAL_INSTRUCTION), ("throw", "e06d7363")])
def test_a_crash_of_the_setup_is_dumped_and_reported(wine, setup, endpoint, crash_folder, tmp_path, way, code):
    process = wine.start(setup, env={"CRASH": way})
    assert process.wait().code != 0
    expect_report(endpoint, crash_folder, tmp_path, process.id, code)


def test_a_crash_of_the_worker_is_reported_by_the_setup(wine, build, setup, endpoint, crash_folder, tmp_path):
    with EngineSide(wine, build, wine.drive_c / "worker") as engine:
        shutil.copytree(setup.parent, engine.folder, dirs_exist_ok=True)
        assert engine("describe", "hosted", engine.folder, bytes(16), "kivsetupapix") == 0
        worker = engine.start_worker()
        engine.ask("send", "hosted", 1, b"")
        expect_report(endpoint, crash_folder, tmp_path, worker, ILLEGAL_INSTRUCTION)


@pytest.mark.parametrize("way, code", [("fault", ILLEGAL_INSTRUCTION), ("heap", "c0000374")])
def test_a_changed_tool_never_runs_and_the_framework_steps_in(wine, setup, framework, crash_folder, way, code):
    tamper(setup.with_name("kivntdumpx.exe"))
    if way == "heap":
        (framework / "kivdumpx.exe").unlink()
    process = wine.start(setup, env={"CRASH": way})
    assert process.wait().code != 0
    assert users_own(wine, f"Temp/setup_{process.id}.exh").read_text().startswith(f"code={code}")
    assert not left_in(crash_folder)


def test_a_changed_setup_is_not_started_to_report(wine, setup, endpoint, crash_folder):
    # Blanks would make the shell quote the whole option, and a quoted option is a plain argument.
    tools = shutil.copytree(setup.parent, wine.drive_c / f"tools_{setup.parent.name.split()[-1]}")
    tamper(tools / setup.name)
    process = wine.start(setup, f"/crash_dir={wine.name(tools)}")
    assert process.wait().code != 0
    wait_until(lambda: setup.name not in wine.builtin("tasklist").check().text, "every setup to end")
    assert f"setup_{process.id}.exh" in left_in(crash_folder)
    assert not endpoint.requests


@pytest.mark.parametrize("way", ["fault", "heap"])
def test_without_a_framework_no_tool_is_taken_from_the_current_folder(wine, setup, tmp_path, way):
    shutil.copy(setup.with_name("kivntdumpx.exe"), tmp_path / "kivdumpx.exe")
    shutil.move(setup.with_name("kivntdumpx.exe"), tmp_path)
    assert wine.run(setup, env={"CRASH": way, "TMP": wine.name(tmp_path)}, cwd=tmp_path).code != 0
    assert not left_in(tmp_path)


def test_the_wait_ends_with_a_tool_that_never_sets_the_event(wine, build, setup, framework):
    """The setup's own limit for this tool is longer than that of wine.run."""
    setup.with_name("kivntdumpx.exe").unlink()
    shutil.copy(build.tests / "idle_probe.exe", framework / "kivdumpx.exe")
    assert wine.run(setup).code != 0


@pytest.mark.parametrize("answer, dump", [(b"1 t", "new_M.dmp"), (b" \r\n2\t0\n", "new_F.dmp")])
def test_the_newest_files_of_the_wanted_kind_are_sent(wine, setup, endpoint, old_crashes, tmp_path, answer, dump):
    endpoint.routes[PRE_CHECK] = answer
    assert wine.run(setup, "/crash").code == 0
    assert members_of(endpoint.requests_to(UPLOAD)[0], tmp_path) == {name: OLD_FILES[name] for name in ("new.exh", dump)}
    assert not left_in(old_crashes)


@pytest.mark.parametrize("pre_check, upload, code, uploads", [
    (b"0", None, 0, 0), (b"-1 no", None, 0, 0), (b"6 ", None, 0, 0), (b"", None, 0, 0),
    (b"2\n", None, TRANSFER_FAILED, 0), (b"5 x", None, TRANSFER_FAILED, 0), (b"  ", None, TRANSFER_FAILED, 0),
    (Reply(b"0", status=500), None, TRANSFER_FAILED, 0),
    # The token comes long after the digit, in a piece of its own.
    (b"1 " + b" " * 2_000_000 + b"token", b"OK", 0, 1),
    (b"1 t", b"5 0", 0, 3), (b"1 t", b"5", TRANSFER_FAILED, 1), (b"1 t", b"5 -1", TRANSFER_FAILED, 1),
    (b"1 t", b"5 7", INVALID_DATA, 1), (b"1 t", Reply(status=404), TRANSFER_FAILED, 1),
], ids=lambda value: repr(value)[:12])
def test_files_stay_exactly_when_the_exchange_fails(wine, setup, endpoint, old_crashes, pre_check, upload, code, uploads):
    endpoint.routes.update({PRE_CHECK: pre_check, UPLOAD: upload})
    assert wine.run(setup, "/crash").code == code
    assert len(endpoint.requests_to(UPLOAD)) == uploads
    assert left_in(old_crashes) == (set(OLD_FILES) if code else set())


def test_a_re_send_carries_each_named_file_once(wine, setup, endpoint, old_crashes):
    endpoint.routes.update({PRE_CHECK: b"1 t", UPLOAD: b"5 " + b"0 " * 30_000})
    assert wine.run(setup, "/crash").code == 0
    assert [upload.body.count(b'name="upfiles[]"') for upload in endpoint.requests_to(UPLOAD)] == [1, 1, 1]


def test_data_in_the_answer_is_saved(wine, setup, endpoint, old_crashes):
    endpoint.routes[PRE_CHECK] = b"3 token \x00some data\n"
    assert wine.run(setup, "/crash").code == 0
    assert users_own(wine, "Temp/*.kivdx").read_bytes() == b"\x00some data\n"


def test_a_missing_dump_sends_and_deletes_nothing(wine, setup, endpoint, old_crashes):
    endpoint.routes[PRE_CHECK] = b"2 t"
    (old_crashes / "new_F.dmp").unlink()
    assert wine.run(setup, "/crash").code == NOT_FOUND
    assert left_in(old_crashes) == set(OLD_FILES) - {"new_F.dmp"}
    assert not endpoint.requests_to(UPLOAD)


def test_a_dump_that_cannot_be_read_fails_the_report(wine, build, endpoint, old_crashes):
    reporter = build.tests / "crash_reporter.exe", "localhost", endpoint.port
    assert wine.run(*reporter, old_crashes / "new_M.dmp").code != 0
    assert [request.path for request in endpoint.requests] == [PRE_CHECK]
    assert left_in(old_crashes) == set(OLD_FILES)
    assert wine.run(*reporter).code == 0


def test_an_empty_host_sends_and_deletes_nothing(wine, build, endpoint, old_crashes):
    assert wine.run(build.tests / "crash_reporter.exe", "", endpoint.port).code == 0
    assert (endpoint.requests, left_in(old_crashes)) == ([], set(OLD_FILES))


def test_a_redirected_upload_is_not_taken_for_delivered(wine, setup, endpoint, old_crashes):
    endpoint.routes.update({UPLOAD: Reply(status=302, headers={"Location": "/welcome"}), "/welcome": b"Welcome"})
    assert wine.run(setup, "/crash").code == TRANSFER_FAILED
    assert left_in(old_crashes) == set(OLD_FILES)


# Each answer that ends would ask for no upload, had it been taken whole. The upload is left out: only two minutes'
# silence or an hour would end it.
@pytest.mark.parametrize("answer", [
    lambda size: SILENCE,
    lambda size: Reply(b"0 " * 1000, headers={"Content-Length": None}, endless=True),
    lambda size: b"0" + b" " * size,
    # Faster than a stall, for longer than the whole time that the first request has.
    lambda size: Reply(b"0" + b" " * 1000, pace=0.1),
], ids=["silent", "endless", "one byte too large", "trickling"])
def test_an_answer_that_never_ends_in_time_ends_the_run(wine, build, setup, endpoint, old_crashes, answer):
    endpoint.routes[PRE_CHECK] = answer(int(build.settings["KIV_HTTP_CRASH_CHECK_BYTES"]))
    assert wine.run(setup, "/crash").code == TRANSFER_FAILED
    assert left_in(old_crashes) == set(OLD_FILES)


def test_a_dead_endpoint_ends_the_run(wine, build, setup, old_crashes):
    with hosts.turn_at(build, "KIV_CRASH_HOST"):
        assert wine.run(setup, "/crash").code == TRANSFER_FAILED
    assert left_in(old_crashes) == set(OLD_FILES)
