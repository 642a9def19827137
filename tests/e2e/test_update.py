"""The installed kivsetupx.exe /update against real servers.

The tests share one installation. Each offers builds above all earlier ones, so they may run in any order.
"""

import collections
import re
import shutil
import subprocess
import sys
import threading

import pytest

from tests.support import hosts
from tests.support.http_server import HttpServer, Reply
from tests.support.setup.host import EngineHost
from tests.support.setup.installation import installed_alone
from tests.support.setup.machine import files_in
from tests.support.setup.release import BACKUP, CODE, DOWNLOAD, HOSTS, NOT_FOUND, UPDATE, Release
from tools import logs
from tools.packages import Offer, control_file
from tools.publish import publish
from tools.setup_package import SETUP, SetupPackage
from tools.wine.prefix import TIME_LIMIT, wait_until

# It reaches the user agent, where it tells this script's requests from those of other tests.
TAG = "update-tests"
# Stands in for a newer bootstrap: it writes its options beside itself.
RECORDER = "command_line_recorder.exe"

INVALID_DATA, CANNOT_CONNECT, PARTIAL_FILE, CANCELED = 0xE0010045, 0xE0060007, 0xE0060012, 0xE0010057
TOO_LARGE = 0xE0060017
SOME_FAILED, SIGNATURE_MISMATCH, FAILURE = 0xA001F90D, 0xA0018FA6, 0x80000000
NOTHING_TO_UPDATE_FROM = 0xE001F919


@pytest.fixture(scope="module")
def installed(wine, build):
    with installed_alone(wine, build, TAG) as installation:
        yield installation


@pytest.fixture
def release(build, tmp_path):
    yield Release(build, tmp_path, TAG)
    shutil.rmtree(tmp_path)


def test_a_newer_product_is_installed_and_then_not_fetched_again(installed, release):
    package = release.renew_notes()
    assert installed.update(release) == 0
    assert installed.files_of("notes") == files_in(release.package.folder_of("notes"))
    assert installed.version_of("notes") == release.version
    assert [release.asked_of(host) for host in HOSTS] == [{"setup.ctf", "notes.ctf", "runtime.ctf"}, set(), {package}]
    assert not installed.temp.exists()

    first, last = release.requests[0][2], next(request for _, name, request in release.requests if name == package)
    assert (first.headers["Host"], first.path) == (f"setup.{release.build.settings[UPDATE]}",
                                                   "/softw/setup/ltst/update/setup.ctf")
    assert (last.headers["Host"], last.path) == (f"notes.{release.build.settings[DOWNLOAD]}",
                                                 f"/softw/notes/ltst/update/{package}")
    assert re.fullmatch(r"KIVSETUP-\w+ \d{8} OSLOC=\d+ PKG=\S+ PKP=default PROD=setup VER=\d{8}",
                        first.headers["User-Agent"])

    before = installed.files()
    assert installed.update(release, live=[UPDATE]) == 0
    assert installed.files() == before


def test_a_run_asks_for_each_file_once_and_over_one_connection_to_each_host(installed, release):
    """Every step that looks for a newer build of the setup's own components, and every product, asks for a control
    file: the first fetches it, the others take it up. Each product has host names of its own."""
    release.renew_notes()
    assert installed.update(release) == 0
    asked = collections.Counter(request.path for _, _, request in release.requests)
    assert {path for path, times in asked.items() if times > 1} == set()
    assert len(asked) == 4
    names = {request.headers["Host"] for _, _, request in release.requests}
    assert sum(server.connections for server in release.servers.values()) == len(names)


@pytest.mark.parametrize("components", [[], ["setpx"]], ids=["same bootstrap", "newer bootstrap"])
def test_an_update_that_succeeds_logs_no_warning_or_error(installed, release, build, components):
    """Neither the setup nor its worker logs what they expect, such as the setup's own option /fmw.pkg or the files
    that were downloaded into the folder where a product's files are staged, as a warning or an error."""
    for file in logs.files_in(installed.wine).values():
        file.unlink()
    for component in components:
        release.renew_code(component)
    release.renew_notes()
    assert installed.update(release) == 0
    records = [record for file in logs.files_in(installed.wine).values()
               for record in logs.read_records(file, logs.keys_of(build))]
    assert [str(record) for record in records if record.severity in ("WARN", "ERROR")] == []


def test_a_newer_engine_is_loaded_in_the_same_process_and_brings_the_rest(installed, release):
    release.package.set_component(SETUP, "sldoc", release.number, {"new terms.txt": b"terms", "empty.txt": b""})
    newer = {CODE[component]: release.renew_code(component) for component in ("sapix", "swrkx", "p_notesx")}
    newer |= {"new terms.txt": b"terms", "empty.txt": b""}
    release.renew_notes()
    assert installed.update(release) == 0
    [bootstrap] = installed.processes_with(installed.setup / "kivsetupx.exe")
    assert installed.processes_with(installed.downloads / "kivsetupapix.dll") == {bootstrap}
    assert installed.processes_with(installed.downloads / "kivnotessetupx.dll") == {bootstrap}
    assert installed.processes_with(installed.downloads / "kivsetupwrkx.exe")
    assert [name for name, content in newer.items() if (installed.setup / name).read_bytes() != content] == []
    assert installed.version_of("notes") == release.version


@pytest.mark.parametrize("components", [["setpx"], ["setpx", "sapix"]], ids="+".join)
def test_a_newer_bootstrap_is_started_and_gets_past_the_mutex(installed, release, components):
    newer = {CODE[component]: release.renew_code(component) for component in components}
    release.renew_notes()
    assert installed.update(release) == 0
    [successor] = installed.processes_with(installed.downloads / "kivsetupx.exe")
    engine_folder = installed.downloads if "sapix" in components else installed.setup
    assert successor in installed.processes_with(engine_folder / "kivsetupapix.dll")
    assert [name for name, content in newer.items() if (installed.setup / name).read_bytes() != content] == []
    assert installed.version_of("notes") == release.version


def test_a_newer_bootstrap_answers_with_the_result_of_the_update(installed, release):
    """The bootstrap that started it waits for it: /update ends with the code of the one that did the update."""
    release.renew_code("setpx")
    package = release.renew_notes()
    release.faults = {(host, package): lambda content: NOT_FOUND for host in HOSTS}
    before = installed.version_of("notes")
    assert installed.update(release) == SOME_FAILED
    assert installed.processes_with(installed.downloads / "kivsetupx.exe")
    assert installed.version_of("notes") == before
    # The one that waited held nothing that kept the newer one's clean-up from deleting the temporary folder.
    assert not installed.temp.exists()


def test_a_beta_installation_takes_a_whole_package_from_its_own_channel(installed, release):
    release.renew_everything()
    subprocess.run([sys.executable, "-m", "tools.publish", "--beta", release.package.folder, release.site], check=True)
    installed.set_setup_record(beta="1")
    code = installed.update(release)
    installed.set_setup_record(beta="0")
    assert (code, installed.version_of("notes")) == (0, release.version)
    published = {file.relative_to(release.site).as_posix() for file in release.site.rglob("*") if file.is_file()}
    assert {request.path[1:] for _, _, request in release.requests} == published
    assert f"beta/notes/ltst/update/p_notesx_{release.number}.cab" in published


def test_another_spelling_of_the_package_folder_starts_no_other_setup(installed, release):
    publish(release.package.folder, release.site)
    release.renew_everything()
    folder = release.package.folder
    spelling = installed.wine.name(folder).upper() + "\\"
    assert installed.update(release, options=[f"/packagedir={spelling}"], folder=folder) == 0
    assert len({process for process, path in installed.loads if path.lower().endswith("kivsetupx.exe")}) == 1
    assert installed.version_of("notes") == release.version


def test_a_newer_bootstrap_gets_the_options_as_they_were_read(installed, release, build):
    """The newer bootstrap records its command line. Ours reaches the installed bootstrap as it is written here, and it
    names a package that fetches updates before the page opens."""
    release.package.set_component(SETUP, "setpx", release.number, {"kivsetupx.exe": build.tests / RECORDER})
    package = shutil.copytree(installed.hosted_package.folder, installed.wine.drive_c / "online package")
    (package / "products.cfg").unlink()
    options = rf'/install=notes /packagedir="C:\online "package /notes.target="C:\Program Files"\Kiv\ /fmw.pkg={TAG}'
    recorded = installed.downloads / "kivsetupx.exe.options"
    try:
        with release.served(HOSTS):
            assert installed.wine.run(build.tests / "raw_start_probe.exe", installed.setup / "kivsetupx.exe",
                                      input=options.encode()).code == 0
            wait_until(recorded.exists, "the newer bootstrap")
        ours, engine = recorded.read_text(encoding="utf-16-le").split(" /apidlldir=")
        assert ours == (rf'/install="notes" /packagedir="C:\online package" /notes.target="C:\Program Files\Kiv\\"'
                        rf' /fmw.pkg="{TAG}"')
        # Which engine it is told to load depends on what earlier tests installed.
        assert re.fullmatch(r'"C:\\[^"]*[^\\"]"', engine)
    finally:
        wait_until(lambda: not installed.processes("kivsetup"), "the setup to end")
        shutil.rmtree(installed.temp, ignore_errors=True)
        shutil.rmtree(package)


@pytest.mark.parametrize("host", ["", "elsewhere.localhost"], ids=["empty host", "other host"])
def test_a_product_gets_back_the_headers_that_it_keeps_but_for_the_length(installed, release, host):
    release.package.set_component(SETUP, "p_notesx", release.number,
                                  {CODE["p_notesx"]: release.build.tests / "header_keeper.dll"})
    package = release.renew_notes()
    # Two are no headers of their own (one is folded into the line before it), and two would not go back as they came:
    # a control character, and a host, which would leave the request without its own or send it to another.
    # A name in other letters is still the setup's own header, and the value goes after the setup's.
    kept = {"X-Ticket": "7", "Pragma": "more", "cache-control": "max-age=0", "X-Empty": "", "  X-Folded": "1",
            "X Y": "2", "X-Ctl": "a\x01b", "Host": host}
    release.faults[UPDATE, "notes.ctf"] = lambda content: Reply(content, headers=kept)
    assert installed.update(release) == 0
    [request] = [request for _, name, request in release.requests if name == package]
    names = ("X-Ticket", "Pragma", "Cache-Control", "X-Empty", "Content-Length")
    assert [request.headers[name] for name in names] == ["7", "no-cache more", "no-cache max-age=0", "", None]
    [host] = request.headers.get_all("Host")
    assert host.endswith(release.build.settings[DOWNLOAD])
    assert not [name for name in (b"X-Folded", b"X Y", b"X-Ctl") if name in request.head]


@pytest.mark.parametrize("live", [[BACKUP, DOWNLOAD], HOSTS], ids=["dead", "failing"])
def test_the_backup_server_stands_in_for_the_update_server(installed, release, live):
    release.renew_notes()
    release.faults = {(UPDATE, name): lambda content: Reply(content, 500) for name in ("setup.ctf", "notes.ctf")}
    assert installed.update(release, live) == 0
    assert {"setup.ctf", "notes.ctf"} <= release.asked_of(BACKUP)
    assert installed.version_of("notes") == release.version


FAULTS = {
    "404": lambda content: Reply(content, 404),
    "cut": lambda content: Reply(content[:len(content) // 2], headers={"Content-Length": len(content)}),
    "corrupt": lambda content: content[:-30] + bytes(byte ^ 1 for byte in content[-30:-10]) + content[-10:],
}


@pytest.mark.parametrize("what", ["control file", "engine", "product"])
def test_a_failed_download_changes_nothing_and_the_next_run_succeeds(installed, release, what):
    package = release.renew_notes()
    if what == "engine":
        release.renew_code("sapix")
    name = {"control file": "setup.ctf", "engine": f"sapix_{release.number}.cab", "product": package}[what]
    before = installed.files()

    codes = {"dead": installed.update(release, live=[] if what == "control file" else [UPDATE, BACKUP])}
    for kind, fault in FAULTS.items():
        release.faults = {(host, name): fault for host in HOSTS}
        codes[kind] = installed.update(release)
    reasons = {"dead": CANNOT_CONNECT, "404": INVALID_DATA, "cut": PARTIAL_FILE}
    assert codes.pop("corrupt") & FAILURE, "the code is that of whichever reader notices"
    assert codes == (dict.fromkeys(reasons, SOME_FAILED) if what == "product" else reasons)
    assert installed.files() == before

    release.faults = {}
    assert installed.update(release) == 0
    assert installed.version_of("notes") == release.version


def test_a_control_file_that_names_none_of_a_products_components_is_nothing_to_update_from(installed, release, build):
    """As where a server holds another product's control file under this one's name: that product fails, with the code
    that says so, and the log names it and the control file."""
    release.renew_notes()
    for file in logs.files_in(installed.wine).values():
        file.unlink()
    others = control_file([Offer(f"elsewhere_{release.number}.cab", 10, "elsewhere", release.number)])
    release.faults = {(host, "notes.ctf"): lambda content: others for host in HOSTS}
    before = installed.files()
    assert installed.update(release) == SOME_FAILED
    assert installed.files() == before
    records = [record for file in logs.files_in(installed.wine).values()
               for record in logs.read_records(file, logs.keys_of(build))]
    # Once for the module, and once for the product's own components.
    warned = [record.message for record in records
              if record.severity == "WARN" and f"0x{NOTHING_TO_UPDATE_FROM & 0x7FFFFFFF:08x}" in record.message]
    assert [message.endswith(("'STR:notes.ctf', 'STR:p_notesx'", "'STR:notes.ctf', 'STR:payload'"))
            for message in warned] == [True, True], warned
    assert [record for record in records if record.severity == "ERROR" and "'STR:notes'" in record.message
            and f"0x{NOTHING_TO_UPDATE_FROM:08x}" in record.message]

    release.faults = {}
    assert installed.update(release) == 0
    assert installed.version_of("notes") == release.version


PORTAL_PAGE = b"<!DOCTYPE html><html><body>Sign in to use this network.</body></html>"
HTML = {"Content-Type": "text/html"}


@pytest.mark.parametrize("status, redirected", [(404, False), (403, True), (200, True)], ids=["404", "403 portal",
                                                                                             "200 page"])
def test_a_page_in_place_of_a_control_file_is_named_by_the_url_that_sent_it(installed, release, build, status,
                                                                            redirected):
    """The code stays that of malformed data, but the log names the URL that answered, after a redirect to a portal,
    with its status, and the file that could not be read."""
    release.renew_notes()
    for file in logs.files_in(installed.wine).values():
        file.unlink()
    with HttpServer() as portal:
        portal.routes["/login"] = Reply(PORTAL_PAGE, status, headers=HTML)
        # Its target may carry a password, or a token in place of a user.
        target = portal.url("/login?from=kiv").replace("//", "//user:secret-word@", 1)
        fault = Reply(b"", 302, headers={"Location": target}) if redirected else Reply(PORTAL_PAGE, status, headers=HTML)
        release.faults = {(host, "setup.ctf"): lambda content: fault for host in HOSTS}
        assert installed.update(release) == INVALID_DATA
    asked = release.requests[0][2]
    answered = portal.url("/login?***").replace("//", "//***@", 1) if redirected else \
        f"http://{asked.headers['Host']}{asked.target}"
    records = logs.read_records(logs.files_in(installed.wine)["setup.log"], logs.keys_of(build))
    assert [str(record) for record in records if "from=kiv" in record.message or "secret" in record.message] == []
    answers = [record for record in records if f"'STR:{answered}', 'WORD:0x{status:04x}', 'STR:text/html'" in
               record.message]
    assert answers and {record.severity for record in answers} == {"INFO" if status == 200 else "ERROR"}
    unread = [record.message for record in records
              if record.severity == "ERROR" and record.source == "src/formats/packages/ctf_reader.cpp"]
    assert [re.search(r"'STR:([^']*\\setup\.ctf)'", message) is not None for message in unread] == \
        ([True] if status == 200 else [])
    # Each line further up names the call where the failure began, in a file of the source tree.
    began = [record.began for record in records if record.severity == "ERROR" and record.began]
    assert began and all(path.startswith("src/") for path, _ in began)


WRONG_LENGTH = {
    "one byte more": (lambda content: content + b"\0", TOO_LARGE),
    "endless": (lambda content: Reply(content, headers={"Content-Length": None}, endless=True), TOO_LARGE),
    "cut, with its length": (lambda content: Reply(content[:-100], headers={"Content-Length": len(content)}),
                             PARTIAL_FILE),
    "cut, without a length": (lambda content: Reply(content[:-100], headers={"Content-Length": None}), PARTIAL_FILE),
}


@pytest.mark.parametrize("what", ["engine", "product"])
def test_a_package_of_another_length_than_its_control_file_says_fails_and_the_next_run_succeeds(installed, release,
                                                                                               what):
    """Without the size that the control file declares, a reply without end would fill the disk, and one that the
    server cut short by closing the connection would pass as whole."""
    package = release.renew_notes()
    if what == "engine":
        release.renew_code("sapix")
    name = {"engine": f"sapix_{release.number}.cab", "product": package}[what]
    before = installed.files()

    with hosts.serving(release.build, "KIV_STATISTICS_HOST") as statistics:
        for kind, (fault, reason) in WRONG_LENGTH.items():
            release.faults = {(DOWNLOAD, name): fault}
            code = installed.update(release)
            assert code == (SOME_FAILED if what == "product" else reason), kind
            assert not installed.temp.exists(), kind
            records = logs.read_records(logs.files_in(installed.wine)["setup.log"], logs.keys_of(release.build))
            assert [record for record in records if record.severity == "ERROR" and f"0x{reason:08x}" in record.message
                    and f"/{name}'" in record.message], kind
    if what == "product":
        forms = [form for request in statistics.requests_to("/s.aspx") if (form := request.form())["pkg"] == TAG]
        assert [form["pfail"] for form in forms] == [f"notes:{reason:#x}" for _, reason in WRONG_LENGTH.values()]
    assert installed.files() == before

    release.faults = {}
    assert installed.update(release) == 0
    assert installed.version_of("notes") == release.version


def test_a_package_that_arrives_after_a_cancel_is_not_unpacked(installed, release):
    release.package.set_component(SETUP, "sapix", release.number, {"marker.txt": b"new"})
    canceled = threading.Event()
    package = f"sapix_{release.number}.cab"
    release.faults[DOWNLOAD, package] = lambda content: canceled.wait(TIME_LIMIT) and content
    with release.served(HOSTS), EngineHost(installed.wine, installed.hosted_package.folder) as engine:
        engine.run("prepare", command_line=f"/update /fmw.pkg={TAG}")
        wait_until(lambda: package in release.asked_of(DOWNLOAD), "the download to start")
        engine.run("cancel")
        canceled.set()
        update = engine.wait_for("self_update_finished")
        assert (update["result"], update["canceled"], update["continue_state"]) == (CANCELED, True, 0)
        assert files_in(installed.downloads) == {}


def test_only_an_update_that_fails_is_reported(installed, release):
    release.renew_notes()
    with hosts.serving(release.build, "KIV_STATISTICS_HOST") as statistics:
        assert installed.update(release, live=[UPDATE]) == SOME_FAILED
        assert installed.update(release) == 0
    [form] = [form for request in statistics.requests_to("/s.aspx") if (form := request.form())["pkg"] == TAG]
    expected = {"smode": "P", "pok": "runtime", "pfail": "notes:0xe0060007", "ec": "0xa001f90d"}
    assert {name: form[name] for name in expected} == expected


@pytest.mark.parametrize("component", CODE)
def test_a_download_with_one_changed_byte_never_runs_and_is_forgotten(installed, release, component):
    release.renew_code(component, signed=False)
    before = installed.files()
    assert installed.update(release) == SIGNATURE_MISMATCH
    assert installed.processes_with(installed.setup / "kivsetupx.exe")
    assert not installed.processes_with(installed.downloads / CODE[component])
    assert installed.files() == before

    release.withdraw()
    assert installed.update(release) == 0


@pytest.mark.parametrize("component", CODE)
def test_a_file_that_is_changed_after_its_download_never_runs_and_is_forgotten(installed, release, component):
    changed = release.renew_code(component, signed=False)
    release.package.set_build(1)
    earlier = SetupPackage(installed.downloads)
    earlier.set_component(SETUP, component, release.number, {CODE[component]: changed})
    (earlier.folder / "package.cfg").rename(earlier.folder / "package_tmp.cfg")
    before = installed.files()
    assert installed.update(release) == SIGNATURE_MISMATCH
    assert not installed.processes_with(installed.downloads / CODE[component])
    assert installed.files() == before
    assert installed.update(release) == 0
