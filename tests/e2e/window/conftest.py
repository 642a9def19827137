import pytest

from tests.support.setup.machine import Machine
from tests.support.setup.package import SamplePackage
from tools.browser import Browser

FAILED = pytest.StashKey[bool]()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item):
    report = (yield).get_result()
    if report.when == "call":
        item.stash[FAILED] = report.failed


@pytest.fixture
def machine(fresh_wine):
    return Machine(fresh_wine)


@pytest.fixture
def package(build, fresh_wine):
    return SamplePackage(build, fresh_wine.drive_c / "Package", hosted=False)


@pytest.fixture
def browser(request, fresh_wine, build, machine):
    """Afterwards no process may be left, and no temporary folder once Windows has restarted.

    A test that failed may have left its window open: its setup is ended then, and must take the browser with it.
    """
    browser = Browser(fresh_wine, build, debugged=True)
    yield browser
    if request.node.stash.get(FAILED, False):
        fresh_wine.builtin("taskkill", "/f", "/im", "kivsetupx.exe")
        browser.wait_until_gone()
        return
    browser.wait_until_gone()
    machine.wait_for_cleanup()
    assert machine.processes("kivsetupx.exe") == []
    fresh_wine.reboot()
    assert [path for path in (machine.temp, machine.cleanup_temp, *browser.profiles()) if path.exists()] == []
