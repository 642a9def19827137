"""The setup's update of its own files, through the built engine and the real worker."""

from tests.support.immutable import immutable
from tests.support.setup.host import EngineHost
from tests.support.setup.machine import files_in
from tools.setup_package import SETUP

# A file that the system will not let the worker replace, once its read-only attribute is cleared, is one in use, as a
# running program is; the immutable file stands for it here.
IN_USE = 0xE0010053


def update_offline(machine, package):
    with EngineHost(machine.wine, package.folder) as engine:
        engine.set("offline")
        answer = engine.prepare("/update")
    machine.wait_for_cleanup()
    return answer["result"]


def test_an_update_that_cannot_replace_one_of_the_setups_files_replaces_none(machine, package):
    with EngineHost(machine.wine, package.folder) as engine:
        engine.prepare("/install=runtime")
        assert engine.execute()["result"] == 0
    machine.wait_for_cleanup()
    installed = files_in(machine.setup)
    builds = machine.backed_up_builds()[SETUP]

    # In the order of the components these come before the interface's page and after the engine.
    package.write(SETUP, "license.txt", b"New terms")
    package.write(SETUP, "interface.txt", b"New interface")
    package.write("runtime", "version.txt", b"2.0")
    package.set_build(2)
    with immutable(machine.setup / "setuphtml.zip"):
        assert update_offline(machine, package) == IN_USE
    assert files_in(machine.setup) == installed
    assert machine.backed_up_builds()[SETUP] == builds
    assert sorted(path.name for path in machine.base.iterdir()) == ["Setup", "runtime"]

    assert update_offline(machine, package) == 0
    assert (files_in(machine.setup)["license.txt"], machine.backed_up_builds()[SETUP]) == (
        b"New terms", dict.fromkeys(builds, 2))
