import pytest


@pytest.fixture
def probe(build):
    return build.tests / "package_probe.exe"
