import pytest

from tests.cef.host import Host


@pytest.fixture(scope="module")
def running_host(wine, build, browser, tmp_path_factory):
    with Host(wine, build, tmp_path_factory.mktemp("site")) as host:
        yield host


@pytest.fixture
def host(running_host):
    """One host serves all tests of a script; the windows of each are closed after it."""
    yield running_host
    running_host.close_all()
