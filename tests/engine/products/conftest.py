from tests.support.setup.fixtures import machine, package  # noqa: F401 (fixtures)
