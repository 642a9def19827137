"""What the built engine answers to "prepare"."""

import shutil

import pytest

from tests.support.setup.host import RELOAD_ENGINE, RUN_UI, SHOW_ERROR, SHOW_FAILED_REQUIREMENT, START_SETUP, EngineHost
from tools import logs
from tools.setup_package import SETUP, module_name

REBOOT_NEEDED, OTHER_VERSION, INVALID_DATA, NOT_LOADED = 0xE001F90B, 0xE001F920, 0xE0010045, 0xE001F90F
MODULE_OF_ANOTHER_PRODUCT = 0xE001F91A
ALREADY_RUNNING = 4
OWN_BUILD = 5


def nothing(_):
    pass


def pending_restart(machine):
    machine.mark_restart_pending()


def restart_mark_of_no_boot(machine):
    machine.backup.mkdir(parents=True)
    machine.restart_marker.touch()


def installed_beta(build_number):
    return lambda machine: machine.set_setup_record(
        Setup_exe_path=machine.wine.name(machine.setup / "kivsetupx.exe"), Version=str(1 << 48 | build_number), beta="1")


def damaged_leftovers(machine):
    (machine.temp / "install").mkdir(parents=True)
    (machine.temp / "install/package_tmp.cfg").write_text('{"data_version": 1, "prod')


@pytest.mark.parametrize("arrange, command_line, action, result", [
    pytest.param(pending_restart, "", SHOW_ERROR, REBOOT_NEEDED, id="pending restart"),
    pytest.param(restart_mark_of_no_boot, "", RUN_UI, 0, id="restart mark of no boot"),
    pytest.param(installed_beta(OWN_BUILD), "", SHOW_ERROR, OTHER_VERSION, id="beta of the same build"),
    pytest.param(installed_beta(OWN_BUILD - 1), "", RUN_UI, 0, id="older beta"),
    pytest.param(installed_beta(OWN_BUILD), "/repair=all", SHOW_ERROR, OTHER_VERSION, id="repair of a beta"),
    pytest.param(installed_beta(OWN_BUILD), "/uninstall=all", RUN_UI, 0, id="removal of a beta"),
    pytest.param(damaged_leftovers, "", RUN_UI, 0, id="damaged leftovers"),
    pytest.param(nothing, '/packagedir="{folder}\\\\"', RUN_UI, 0, id="own folder spelt otherwise"),
    pytest.param(nothing, "/install=unknown", SHOW_ERROR, NOT_LOADED, id="unknown product"),
    pytest.param(nothing, r"/install=..\..\evil", SHOW_ERROR, INVALID_DATA, id="path as a product"),
    pytest.param(nothing, "/uninstall=evil.example/", SHOW_ERROR, INVALID_DATA, id="host as a product"),
])
def test_answer(wine, machine, package, arrange, command_line, action, result):
    package.set_build(OWN_BUILD)
    arrange(machine)
    with EngineHost(wine, package.folder) as engine:
        answer = engine.prepare(command_line.format(folder=wine.name(package.folder).upper()))
    assert (answer["action"], answer["result"], answer["init_result"]) == (action, result, 0)


def test_a_module_built_for_a_product_of_another_name_is_refused_as_it_loads(wine, machine, package, build):
    """It would answer under the other name, for which the setup never waits. The answer is that the product is not
    loaded, and the log says why."""
    package.set_product("clk", 1, {module_name("clk"): package.folder / module_name("notes")},
                        {"payload": {"version.txt": b"1.0"}})
    with EngineHost(wine, package.folder) as engine:
        answer = engine.prepare("/install=clk")
    assert (answer["action"], answer["result"]) == (SHOW_ERROR, NOT_LOADED)
    records = [record for file in logs.files_in(wine).values()
               for record in logs.read_records(file, logs.keys_of(build))]
    assert [record.severity for record in records if "'STR:kivnotessetupx.dll'" in record.message
            and "'STR:clk'" in record.message and f"0x{MODULE_OF_ANOTHER_PRODUCT:08x}" in record.message] == ["ERROR"]


def test_a_second_setup_is_refused_and_leaves_the_first_ones_folder(wine, machine, package):
    with EngineHost(wine, package.folder) as first:
        assert first.prepare()["action"] == RUN_UI
        with EngineHost(wine, package.folder) as second:
            answer = second.prepare()
        assert (answer["action"], answer["result"], answer["init_result"]) == (SHOW_FAILED_REQUIREMENT, 0, ALREADY_RUNNING)
        with EngineHost(wine, package.folder):
            pass
        assert machine.temp.exists()
    assert not machine.temp.exists()


def test_a_program_outside_the_package_starts_the_packages_own(wine, machine, package, tmp_path):
    shutil.copy(package.folder / "kivsetupx.exe", tmp_path)
    folder = wine.name(package.folder)
    with EngineHost(wine, tmp_path, engine_folder=package.folder) as engine:
        answer = engine.prepare(f'/packagedir="{folder}"')
    assert (answer["action"], answer["setup_exe_path"]) == (START_SETUP, folder + r"\kivsetupx.exe")
    assert answer["setup_exe_params"] == f' /packagedir="{folder}" /apidlldir="{folder}"'


def test_an_old_package_hands_over_to_the_newer_engine_that_is_installed(wine, machine, package):
    package.set_component(SETUP, "sapix", 2, package.files(SETUP, "sapix"))
    with EngineHost(wine, package.folder) as engine:
        engine.prepare("/install=runtime")
        assert engine.execute()["result"] == 0
    machine.wait_for_cleanup()

    package.set_build(1)
    with EngineHost(wine, package.folder) as engine:
        answer = engine.prepare()
        assert (answer["action"], answer["api_dll_dir"]) == (RELOAD_ENGINE, wine.name(machine.setup))
        engine.reload(answer["api_dll_dir"])
        assert engine.prepare()["action"] == RUN_UI
        assert engine.execute()["result"] == 0
    assert machine.files_of("notes") == package.payload("notes")
    assert machine.backed_up_builds()[SETUP]["sapix"] == 2
