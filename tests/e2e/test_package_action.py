"""kivsetupx.exe /pck downloads one program, checks it and runs it."""

import base64
import json
import re
import shutil

import pytest

from tests.support import hosts, hub
from tests.support.cases import flipped
from tests.support.http_server import HttpServer, Reply
from tools import logs
from tools.certificates import CODE_SIGNING, Identity
from tools.signing import sign

INVALID_DATA, PARTIAL_FILE, TOO_LARGE, SIGNATURE_MISMATCH = 0xE0010045, 0xE0060012, 0xE0060017, 0xA0018FA6
IDENTITY = {"applicationId": "in the hub", "action": "none", "isFramework": "true", "isUserInteraction": "false"}
STARTED = {"progress": "0", "state": "0", **IDENTITY}
DOWNLOADED = {"progress": "100", "state": "0", **IDENTITY}
NOT_DOWNLOADED = {"progress": "0", "state": "5", "result": "-536742336", **IDENTITY}
FAILED = {"progress": "0", "state": "5", "result": "-536742335", **IDENTITY}


@pytest.fixture(scope="module")
def programs(build, tmp_path_factory):
    folder = tmp_path_factory.mktemp("programs")
    unsigned = build.tests / "downloaded_probe.exe"

    def signed_by(signer):
        sign(unsigned, folder / "signed.exe", signer, Identity.at(build.keys / "time_stamper"))
        return (folder / "signed.exe").read_bytes()

    signed = signed_by(Identity.at(build.keys / "signer"))
    return {"signed": signed, "unsigned": unsigned.read_bytes(), "tampered": flipped(signed, signed.index(b"DOS mode")),
            "foreign": signed_by(Identity.create(folder / "stranger", "A stranger", CODE_SIGNING))}


@pytest.fixture(scope="module")
def setup(wine, build):
    folder = wine.drive_c / "setup"
    folder.mkdir()
    for name in ("kivsetupx.exe", "kivsetupapix.dll"):
        shutil.copy(build.bin / name, folder)
    return folder / "kivsetupx.exe"


@pytest.fixture
def server():
    with HttpServer() as server:
        yield server


@pytest.fixture
def with_hub(wine, build):
    hub.register(wine, build)
    hub.take_calls(wine)
    yield
    wine.builtin("reg", "delete", hub.KEY, "/f").check()


def package_data(url, exit_code=0, name="tool.exe"):
    return base64.b64encode(f"{name}|{exit_code}|{url}|the tool|in the hub".encode()).decode()


def run(wine, setup, data):
    """The setup's exit code, and what the program noted if it ran."""
    note = wine.drive_c / "ran.txt"
    for file in (note, *logs.files_in(wine).values()):
        file.unlink(missing_ok=True)
    code = wine.run(setup, f"/pck={data}").code
    return code, note.read_text().splitlines() if note.exists() else None


def events(wine, build):
    """The source, name and body of each event of the last run, as its log has them."""
    records = logs.read_records(logs.files_in(wine)["setup.log"], logs.keys_of(build))
    texts = (re.findall("'STR:(.*?)'", record.message) for record in records if record.logger == "SetupApiEvents")
    return [(source, name, json.loads(body or "{}")) for source, name, body in texts]


def stages(wine, build):
    """The package's events in their order, each with its result if it has one."""
    return [(name.removeprefix("package_"), body["result"] % 2**32) if body else name.removeprefix("package_")
            for _, name, body in events(wine, build) if name.startswith("package_")]


def stages_of_a_run(result):
    return ["started", "download_started", ("download_finished", 0), "execute_started", ("execute_finished", result),
            ("finished", result)]


def hub_records(wine):
    """The values of each transaction that was committed."""
    records, values = [], {}
    for call, text in hub.take_calls(wine):
        if call == "Update":
            values |= json.loads(text)["components"]["setup"]["static_data"]
        elif call == "Commit":
            records.append(values)
            values = {}
    return records


def test_a_signed_program_comes_from_the_default_host_and_needs_no_hub(wine, build, setup, programs):
    with hosts.serving(build, "KIV_PACKAGE_HOST") as server:
        server.routes["/download/tool.exe"] = programs["signed"]
        code, (folder, argument) = run(wine, setup, package_data("", exit_code=3))
    assert (code, argument) == (0, "3")
    assert folder.endswith(r"\Temp\KivPackage")
    assert server.wait_for("/download/tool.exe")[0].headers["User-Agent"].startswith("KIVSETUP-")


@pytest.mark.parametrize("exit_code, last_records", [(0, [DOWNLOADED]), (0xE0010001, [DOWNLOADED, FAILED])])
def test_every_stage_is_told_to_the_listeners_and_the_hub(wine, build, setup, programs, server, with_hub, exit_code,
                                                          last_records):
    server.routes["/files/tool.exe"] = programs["signed"]
    code, note = run(wine, setup, package_data(server.url("/files/"), exit_code))
    assert (code, note[1]) == (exit_code, str(exit_code))
    assert stages(wine, build) == stages_of_a_run(exit_code)
    records = hub_records(wine)
    assert (records[0], records[-len(last_records):]) == (STARTED, last_records)


@pytest.mark.parametrize("size_is_known", [True, False])
def test_the_last_progress_is_told_before_the_download_ends(wine, build, setup, programs, server, size_is_known):
    program = programs["signed"]
    server.routes["/tool.exe"] = Reply(program, headers={} if size_is_known else {"Content-Length": None})
    assert run(wine, setup, package_data(server.url()))[0] == 0
    told = events(wine, build)
    end = [name for _, name, _ in told].index("package_download_finished")
    assert told[end - 1] == ("the tool", "download_progress", {
        "data_version": 1, "context": 0, "current_bytes": len(program),
        "total_bytes": len(program) if size_is_known else 0, "progress": 100 if size_is_known else 0})


@pytest.mark.parametrize("kind, refusal",
                         [("unsigned", INVALID_DATA), ("foreign", INVALID_DATA), ("tampered", SIGNATURE_MISMATCH)])
def test_a_program_that_is_not_ours_never_runs(wine, build, setup, programs, server, with_hub, kind, refusal):
    server.routes["/tool.exe"] = programs[kind]
    assert run(wine, setup, package_data(server.url(""))) == (refusal, None)
    assert stages(wine, build) == stages_of_a_run(refusal)
    folder, = wine.drive_c.glob("users/*/Temp/KivPackage")
    assert not (folder / "tool.exe").exists()
    assert hub_records(wine)[-2:] == [DOWNLOADED, FAILED]


def test_after_a_failed_download_neither_it_nor_an_earlier_copy_runs(wine, build, setup, programs, server, with_hub):
    program = programs["signed"]
    for reply, expected in [(Reply(program), 0), (Reply(program, 404), INVALID_DATA),
                            (Reply(program, headers={"Content-Length": len(program) + 1}), PARTIAL_FILE)]:
        server.routes["/tool.exe"] = reply
        code, note = run(wine, setup, package_data(server.url()))
        assert (code, note is not None) == (expected, expected == 0)
        assert hub_records(wine)[-1] == (NOT_DOWNLOADED if expected else DOWNLOADED)
    assert stages(wine, build)[2:] == [("download_finished", PARTIAL_FILE), ("finished", PARTIAL_FILE)]


def test_a_reply_without_end_is_cut_off_at_a_size_that_no_program_reaches(wine, build, setup, programs, server):
    """With the engine of tests/e2e/CMakeLists.txt, whose limit is a small one; it still takes a real program."""
    short_limits = wine.drive_c / "short limits"
    short_limits.mkdir()
    shutil.copy(setup, short_limits)
    shutil.copy(build.tests / "short_limits_engine.dll", short_limits / "kivsetupapix.dll")
    data, program = package_data(server.url()), programs["signed"]
    server.routes["/tool.exe"] = Reply(program, headers={"Content-Length": None}, endless=True)
    assert run(wine, short_limits / "kivsetupx.exe", data) == (TOO_LARGE, None)
    assert stages(wine, build)[2:] == [("download_finished", TOO_LARGE), ("finished", TOO_LARGE)]
    assert not list(wine.drive_c.glob("users/*/Temp/KivPackage/tool.exe"))

    server.routes["/tool.exe"] = Reply(program, headers={"Content-Length": None})
    assert run(wine, short_limits / "kivsetupx.exe", data)[0] == 0


def test_bad_package_data_downloads_nothing(wine, build, setup, server):
    for name in (r"..\tool.exe", "one|field too many"):
        assert run(wine, setup, package_data(server.url(), name=name)) == (INVALID_DATA, None)
        assert stages(wine, build) == ["started", ("finished", INVALID_DATA)]
    assert server.requests == []
