import pytest

from tests.support.setup.machine import Machine
from tests.support.setup.package import SamplePackage
from tools.browser import Browser


@pytest.fixture
def machine(fresh_wine):
    return Machine(fresh_wine)


@pytest.fixture
def package(build, fresh_wine):
    return SamplePackage(build, fresh_wine.drive_c / "Package", hosted=False)


@pytest.fixture
def browser(fresh_wine, build, machine):
    """Afterwards no process may be left, and no temporary folder once Windows has restarted."""
    browser = Browser(fresh_wine, build)
    yield browser
    browser.wait_until_gone()
    machine.wait_for_cleanup()
    assert machine.processes("kivsetupx.exe") == []
    fresh_wine.reboot()
    assert [path for path in (machine.temp, machine.cleanup_temp, *browser.profiles()) if path.exists()] == []
