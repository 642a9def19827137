"""The fixtures of a script that installs the sample: `from tests.support.setup.fixtures import machine, package`."""

import pytest

from tests.support.setup.machine import Machine
from tests.support.setup.package import SamplePackage


@pytest.fixture
def machine(wine):
    """The script's prefix with nothing installed."""
    machine = Machine(wine)
    machine.wipe()
    return machine


@pytest.fixture
def package(build, tmp_path):
    return SamplePackage(build, tmp_path / "package")
