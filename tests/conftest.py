"""The fixtures that every pytest script can ask for."""

import signal

import pytest

from tools import logs
from tools.browser import Browser
from tools.desktop import Desktop
from tools.wine import Prefix
from tools.workbench.tree import BuildTree


def pytest_addoption(parser):
    parser.addoption("--time-limit", type=int, default=0, help="seconds after which the whole run fails")


def pytest_sessionstart(session):
    def give_up(*_):
        session.shouldfail = "the time limit has passed"
        pytest.fail(session.shouldfail)

    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(session.config.getoption("--time-limit"))


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item):
    """A test that fails shows the logs of its prefixes in the clear."""
    report = (yield).get_result()
    if report.when != "call" or not report.failed:
        return
    for prefix in (value for value in item.funcargs.values() if isinstance(value, Prefix)):
        for name, file in logs.files_in(prefix).items():
            report.sections.append((name, logs.render(file, logs.keys_of(BuildTree.current()))))


@pytest.fixture(scope="session")
def build():
    return BuildTree.current()


def _prefix_for(request):
    return Prefix(display=request.node.get_closest_marker("display") is not None)


@pytest.fixture(scope="module")
def wine(request):
    """One prefix for all the tests of a script."""
    with _prefix_for(request) as prefix:
        yield prefix


@pytest.fixture
def fresh_wine(request):
    """A prefix for one test alone. It takes some seconds to start."""
    with _prefix_for(request) as prefix:
        yield prefix


@pytest.fixture(scope="module")
def browser(wine, build):
    """Gives `wine` a browser for libcef.dll. For `fresh_wine`, write Browser(fresh_wine, build)."""
    return Browser(wine, build)


@pytest.fixture(scope="module")
def desktop(wine):
    """The mouse, keyboard and screen of `wine`, which needs the mark `display`."""
    return Desktop(wine)
