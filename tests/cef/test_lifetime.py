"""Starting and ending: whichever way it goes, nothing hangs and nothing is left."""

import os
import shutil
import signal

import pytest

from tests.cef.host import ORIGIN, Host
from tools.wine import wait_until

pytestmark = pytest.mark.display


@pytest.fixture
def start(wine, build, browser, tmp_path):
    hosts = []

    def start_host(*arguments):
        hosts.append(Host(wine, build, tmp_path, *arguments))
        return hosts[-1]

    yield start_host
    for host in hosts:
        host.process.stdin.close()
        host.process.wait()


def listening_ports(process_ids):
    lines = [line.split() for table in ("tcp", "tcp6") if os.path.exists(f"/proc/net/{table}")
             for line in open(f"/proc/net/{table}")]
    listening = {f"socket:[{fields[9]}]" for fields in lines if fields[3] == "0A"}
    return [entry.path for number in process_ids for entry in os.scandir(f"/proc/{number}/fd")
            if os.path.basename(os.path.realpath(entry.path)) in listening]


def test_shutdown_with_work_in_flight_leaves_nothing(start, browser):
    host = start("--own-switch", "remotedebug", "--remotedebugger")
    page = host.open("")
    assert page.value("navigator.userAgent") == 'a "probe" \\'
    assert browser.profiles() and not any("own-switch" in command for command in browser.processes().values())
    assert listening_ports([browser.main_process()]) == []

    page.run("fetch('stalled'), open('index.html')")
    page.expect("request", url=f"{ORIGIN}/stalled")
    popup = host.next_page()
    page.start("probe.Send([], 'flood')", times=2000)
    page.expect("message", name="flood")
    host.shut_down()
    assert {event["browser"] for event in host.events("closed", thread="ui")} == {page.number, popup.number}
    assert browser.profiles() == []
    browser.wait_until_gone()


def test_the_debugging_port_opens_when_it_is_asked_for(start, browser):
    start("/RemoteDebug=1").open("")
    wait_until(lambda: listening_ports([browser.main_process()]), "the port", timeout=60)


def test_a_destroyed_parent_closes_a_page_that_hangs(start, browser):
    host = start()
    page = host.open("")
    script = page.start("probe.Send([], 'stuck'); for (;;);")
    page.expect("message", name="stuck")
    page.send("destroy")
    page.expect("closed", thread="ui")
    assert host.expect("client_dropped")["thread"] == "ui"
    page.expect("result", name=script, value="no value")
    host.shut_down()
    assert browser.profiles() == []
    browser.wait_until_gone()


# Whether it is killed or asked to end, it must not pass for the user closing the window.
@pytest.mark.parametrize("ending", [signal.SIGKILL, signal.SIGTERM], ids=["killed", "asked"])
def test_a_browser_that_ends_is_reported_and_closes_the_window(start, browser, ending):
    host = start()
    page = host.open("")
    os.kill(browser.main_process(), ending)
    host.expect("window_destroyed")
    assert [event["event"] for event in host.events(thread="ui", browser=page.number)][-2:] == ["terminated", "closed"]
    # The relay ends as it should once the browser's answers stop, and the log says so.
    assert host.logged("The browser has ended. Its program ended with code 0.") == 1
    browser.wait_until_gone()
    host.send("open", url=ORIGIN)
    host.expect("refused")
    host.shut_down()
    assert browser.profiles() == []


def test_a_killed_page_process_is_reported(start, browser):
    host = start()
    page = host.open("")
    for number, command in browser.processes().items():
        if "--type=renderer" in command:
            os.kill(number, signal.SIGKILL)
    page.expect("terminated", crashed=True)
    host.expect("window_destroyed")


def test_a_killed_host_takes_the_browser_along_and_the_next_start_tidies_up(start, browser, wine):
    living = start()
    living_page = living.open("")
    in_use, living_browser = browser.profiles(), browser.main_process()
    killed = start()
    killed.open("")
    [abandoned] = [profile for profile in browser.profiles() if profile not in in_use and profile.is_dir()]
    wine.kill(killed.process.id)
    browser.wait_until_gone(abandoned)
    assert abandoned.exists()

    start().shut_down()
    assert browser.profiles() == in_use
    assert (living_page.run("1 + 1"), browser.main_process()) == (2, living_browser)


def test_tidying_up_follows_no_link(start, browser, wine, request):
    outside = wine.drive_c / "outside"
    outside.mkdir()
    (outside / "precious.txt").touch()
    planted = next(wine.drive_c.glob("users/*/Temp")) / "KivBrowser_planted"
    planted.mkdir()
    request.addfinalizer(lambda: shutil.rmtree(planted, ignore_errors=True))  # Wine cannot delete the host's links.
    (planted / "link").symlink_to(outside)
    (planted / "stale.txt").touch()
    start().shut_down()
    assert (outside / "precious.txt").exists() and not (planted / "stale.txt").exists()


@pytest.mark.parametrize("program", [None, r"C:\missing.exe", "browser_relay.exe", r"C:\windows\win.ini"])
def test_without_a_browser_the_start_fails(start, browser, wine, build, program, request):
    request.addfinalizer(browser.install)
    (wine.drive_c / "browser_relay.exe").write_bytes((build.tests / "browser_relay.exe").read_bytes())
    browser.install(program) if program else browser.uninstall()
    host = start()
    host.shut_down()
    assert host.events("initialized", started=False)
    assert browser.profiles() == []
