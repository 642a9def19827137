"""What the statistics host receives, checked as that host would check it."""

import hashlib
import re
import subprocess

import pytest

from tests.support import hosts
from tests.support.http_server import SILENCE, HttpServer, Reply
from tests.support.setup.host import RUN_UI, EngineHost
from tests.support.setup.machine import Machine
from tests.support.setup.package import SamplePackage
from tools import logs
from tools.setup_package import SETUP

FIELDS = "v os mid pkg pkp sver smode psel pinst pok pfail ec rtype z".split()
# Tells this script's reports from those of other tests, and needs encoding.
TAG = "statistics&ž+=%"
LOG_ID = "case 7&ž"
REBOOT_NEEDED = 0xE001F90B
TIMED_OUT = 0xE006001C


class Endpoint:
    def __init__(self, server, signing_text):
        self.server, self.signing_text = server, signing_text.encode()
        self.answer = b""
        server.routes["/s.aspx"] = lambda request: self.answer if request.form()["pkg"] == TAG else b""
        server.routes["/sls.aspx"] = b""

    def signature(self, fields):
        return hashlib.sha1(fields + self.signing_text).hexdigest()

    def take_report(self):
        [request] = [request for request in self.server.requests_to("/s.aspx") if request.form()["pkg"] == TAG]
        self.server.requests.remove(request)
        form = request.form()
        assert list(form) == FIELDS
        assert form["z"] == self.signature(request.body.rpartition(b"&z=")[0])
        return form

    def open_upload(self, request, folder):
        """The fields before the signature, and the files of the cabinet by their names."""
        form = request.form()
        assert list(form)[-2:] == ["z", "logfile"]
        (folder / "logs.cab").write_bytes(form.pop("logfile"))
        signature = form.pop("z")
        assert signature == self.signature("&".join(f"{name}={value}" for name, value in form.items()).encode())
        subprocess.run(["cabextract", "--quiet", "-d", folder / "logs", folder / "logs.cab"], check=True)
        return form, {file.name: file for file in (folder / "logs").rglob("*") if file.is_file()}


@pytest.fixture
def endpoint(build):
    with hosts.serving(build, "KIV_STATISTICS_HOST") as server:
        yield Endpoint(server, build.settings["KIV_STATISTICS_SIGNING_TEXT"])


@pytest.fixture(scope="module", autouse=True)
def product_log(wine):
    [local] = wine.drive_c.glob("users/*/AppData/Local")
    product_logs = local / "Kiv2014/log"
    product_logs.mkdir(parents=True)
    (product_logs / "product.log").write_text("a product's line")


def execute(wine, package, options):
    with EngineHost(wine, package.folder) as engine:
        assert engine.prepare(f"{options} /fmw.pkg={TAG}")["action"] == RUN_UI
        assert engine.execute()["result"] == 0
    Machine(wine).wait_for_cleanup()


def some(form, names):
    return [form[name] for name in names.split()]


def collector_severities(wine, build):
    records = logs.read_records(logs.files_in(wine)["setup.log"], logs.keys_of(build))
    return {record.severity for record in records if record.logger.endswith(".LOGCOLLECTOR")}


def test_each_execution_is_reported_and_the_worker_packs_the_logs(wine, build, endpoint, tmp_path):
    package = SamplePackage(build, wine.drive_c / "package")
    execute(wine, package, "/install=notes,runtime")
    first = endpoint.take_report()
    assert some(first, "v pkp sver rtype") == ["2", "default", f"1.0.{build.settings['KIV_BUILD_NUMBER']}", "1"]
    assert some(first, "smode psel pinst pok pfail ec") == ["I", "runtime|notes", "", "notes|runtime", "", "0x00000000"]
    assert re.fullmatch(r"[0-9a-f]{32}-\w+", first["mid"]) and not first["mid"].startswith("f" * 32)
    assert endpoint.server.requests_to("/sls.aspx") == []

    endpoint.answer = f"action=1\r\nid={LOG_ID}\r\n".encode("cp1252")
    execute(wine, package, "/uninstall=all")
    second = endpoint.take_report()
    assert some(second, "smode psel pinst mid") == ["U", "notes|runtime", "notes:1.0.|runtime:1.0.", first["mid"]]
    [upload] = endpoint.server.requests_to("/sls.aspx")
    form, files = endpoint.open_upload(upload, tmp_path)
    assert list(form.items()) == [("v", "2"), ("mid", first["mid"]), ("id", LOG_ID), ("ft", "cab")]
    assert "product.log" not in files
    log = logs.render(files["setup.log"], logs.keys_of(build))
    assert "exec_finished" in log and endpoint.signing_text.decode() not in log
    assert collector_severities(wine, build) == {"INFO"}


@pytest.fixture
def restart_pending(wine):
    """A machine that waits for a restart, so that no worker starts and the preparation fails."""
    machine = Machine(wine)
    machine.mark_restart_pending()
    yield
    machine.restart_marker.unlink()


@pytest.fixture
def fail_to_prepare(wine, build, restart_pending):
    return lambda folder=build.folder / "sample": wine.run(folder / "kivsetupx.exe", f"/fmw.pkg={TAG}").code


def test_a_failed_preparation_is_reported_and_the_engine_packs_the_logs_itself(wine, build, fail_to_prepare, endpoint,
                                                                               tmp_path):
    with HttpServer() as elsewhere:
        endpoint.answer = f"action=2\nurl={elsewhere.url('/logs')}".encode()
        assert fail_to_prepare() == REBOOT_NEEDED
    report = endpoint.take_report()
    assert some(report, "smode psel pok pfail ec") == ["X", "", "", "", "0xe001f90b"]
    [upload] = elsewhere.requests_to("/logs")
    form, files = endpoint.open_upload(upload, tmp_path)
    assert form == {"v": "2", "mid": report["mid"], "ft": "cab"}
    assert "setup.log" in files and files["product.log"].read_text() == "a product's line"
    assert "WARN" in collector_severities(wine, build)


@pytest.mark.parametrize("answer", [Reply(b"action=1", 500), Reply(b"action=3")], ids=["failure", "unknown action"])
def test_no_logs_leave_unless_they_are_asked_for(fail_to_prepare, endpoint, answer):
    endpoint.answer = answer
    assert fail_to_prepare() == REBOOT_NEEDED
    endpoint.take_report()
    assert endpoint.server.requests_to("/sls.aspx") == []


def with_short_statistics_limit(package, build):
    """The engine of tests/e2e/CMakeLists.txt, which gives a statistics request two seconds in all."""
    package.write(SETUP, "kivsetupapix.dll", build.tests / "short_limits_engine.dll")
    return package


def timed_out_reports(wine, build):
    records = logs.read_records(logs.files_in(wine)["setup.log"], logs.keys_of(build))
    return sum(record.logger.endswith(".PREVCAR") and f"{TIMED_OUT:08x}" in str(record).lower() for record in records)


def test_a_silent_statistics_host_holds_up_neither_the_setup_nor_its_result(wine, build, endpoint):
    endpoint.answer = SILENCE
    package = with_short_statistics_limit(SamplePackage(build, wine.drive_c / "silent"), build)
    before = timed_out_reports(wine, build)
    execute(wine, package, "/install=notes,runtime")  # which runs "finalize" and waits for its end
    assert endpoint.take_report()["ec"] == "0x00000000"
    assert timed_out_reports(wine, build) == before + 1


def test_a_silent_statistics_host_holds_up_no_failed_preparation(wine, build, fail_to_prepare, endpoint):
    endpoint.answer = SILENCE
    package = with_short_statistics_limit(SamplePackage(build, wine.drive_c / "silent bootstrap", hosted=False), build)
    before = timed_out_reports(wine, build)
    assert fail_to_prepare(package.folder) == REBOOT_NEEDED
    assert endpoint.take_report()["ec"] == f"{REBOOT_NEEDED:#010x}"
    assert timed_out_reports(wine, build) == before + 1
