"""One life of the sample products, through the built engine and the real worker."""

import re
import shutil

from tests.support import hosts
from tests.support.setup.host import RUN_UI, SHOW_ERROR, EngineHost
from tests.support.setup.machine import SETUP_KEY, Machine, files_in, registry
from tests.support.setup.package import SamplePackage
from tools import logs

BASE = r"C:\Programy Žluťák\Kiv"
PRODUCTS = ["runtime", "notes"]  # Against the order of their names.
BASE_REFUSED = 0xE001F908
DONE = {"data_version": 1, "result": 0, "restart": 0, "canceled": 0}


def framed(step, *inside):
    return [f"{step}_started", *inside, f"{step}_finished"]


def execution(*order):
    return framed("exec", *(f"{product}:exec_prod_finished" for product in order),
                  "notes:product_cleanup_finished", "runtime:product_cleanup_finished")


PREPARATIONS = [*framed("prepare_ui"), *framed("prepare_setup")]
PREPARE = framed("prepare", *framed("self_update"), *PREPARATIONS)


def events_of(engine):
    return [str(event) for event in engine.events]


def assert_installed(machine, package, build_number, version):
    machine.wait_for_cleanup()
    assert not machine.temp.exists()
    for product in PRODUCTS:
        assert machine.files_of(product) == package.payload(product)
        assert files_in(machine.backup / product).items() >= package.payload(product).items()
        assert machine.version_of(product) == version
    assert files_in(machine.setup) == {name: path.read_bytes() for component in package.products["setup"]
                                       for name, path in package.files("setup", component).items()}
    assert machine.backed_up_builds() == {product: dict.fromkeys(components, build_number)
                                          for product, components in package.products.items()}
    assert machine.setup_record() == {"Dir": BASE + r"\Setup", "install_base_path": BASE,
                                      "Setup_exe_path": BASE + r"\Setup\kivsetupx.exe",
                                      "Version": str(1 << 48 | build_number)}


def logged(wine, build):
    """The records of every log that the setup and its worker have written so far."""
    keys = logs.keys_of(build)
    return [record for file in logs.files_in(wine).values() for record in logs.read_records(file, keys)]


def install(machine, package, build):
    with EngineHost(machine.wine, package.folder) as engine:
        answer = engine.prepare()
        assert (answer["action"], answer["result"]) == (RUN_UI, 0)
        assert engine.installed() == set()
        assert engine.set("install_base_path", install_base_dir=BASE) == 0
        assert engine.execute() == DONE
        assert engine.installed() == set(PRODUCTS)
    assert events_of(engine) == PREPARE + execution("runtime", "notes") + framed("finalize")
    assert_installed(machine, package, 7, "1.0")
    assert registry(machine.wine, SETUP_KEY, view=32) is None
    # The copies that a first install replaces are not there yet, which is no failure, and the worker is not asked to
    # save their files. Nothing else went wrong either, so nothing says so.
    records = logged(machine.wine, build)
    assert [str(record) for record in records if record.severity in ("WARN", "ERROR")] == []
    assert [str(record) for record in records if re.search(r"\.previous', 'DWORD:", record.message)] == []


def repair_from_the_installed_copy(machine, package):
    (machine.base / "notes/welcome.txt").write_bytes(b"damaged")
    (machine.base / "runtime/about.txt").unlink()
    away = package.folder.rename(package.folder.with_name("away"))
    with EngineHost(machine.wine, machine.setup) as engine:
        assert engine.prepare("/repair=all /mode=offline")["action"] == RUN_UI
        assert engine.installed() == set(PRODUCTS)
        assert engine.set("install_base_path", install_base_dir=r"C:\Elsewhere") == BASE_REFUSED
        assert engine.execute() == DONE
    away.rename(package.folder)
    assert events_of(engine) == PREPARE + execution("runtime", "notes") + framed("finalize")
    assert_installed(machine, package, 7, "1.0")


def update(machine, package):
    package.set_component("notes", "payload", 8, {"version.txt": b"2.0", "welcome.txt": b"Again", "new.txt": b"New"})
    package.write("runtime", "version.txt", b"2.0")
    package.write("setup", "license.txt", b"New terms")
    package.set_build(8)
    with EngineHost(machine.wine, package.folder) as engine:
        assert engine.set("offline") == 0
        answer = engine.prepare("/update")
    assert (answer["action"], answer["result"]) == (SHOW_ERROR, 0)
    assert events_of(engine) == (framed("prepare", *PREPARE[1:-1], *execution("runtime", "notes")) + framed("finalize"))
    assert_installed(machine, package, 8, "2.0")


def remove_from_the_installed_copy(machine):
    (machine.base / "notes/mine.txt").write_bytes(b"The user's own")
    with EngineHost(machine.wine, machine.setup) as engine:
        assert engine.prepare("/uninstall=all")["action"] == RUN_UI
        assert engine.execute() == DONE
        assert engine.installed() == set()
    assert events_of(engine) == framed("prepare", *PREPARATIONS) + execution("notes", "runtime") + framed("finalize")
    machine.wait_for_cleanup()
    assert [machine.setup_record(), *map(machine.version_of, PRODUCTS)] == [None, None, None]
    assert [folder for folder in (machine.backup, machine.setup, machine.temp) if folder.exists()] == []
    assert sorted(machine.base.rglob("*")) == [machine.base / "notes", machine.base / "notes/mine.txt"]

    # The clean-up's copy of the worker runs from its folder to the end, and so waits for the restart there, under a
    # name of its own: a later removal's clean-up makes its folder anew.
    [aside] = machine.cleanup_temp.parent.glob(f"{machine.cleanup_temp.name}.kiv-*")
    assert not machine.cleanup_temp.exists() and (aside / "kivsetupwrkx.exe").exists()
    machine.wine.reboot()
    assert not aside.exists()


def test_install_repair_update_and_remove(wine, build):
    machine = Machine(wine, BASE)
    package = SamplePackage(build, wine.drive_c / "package")
    package.set_build(7)
    # Its statistics reach a server, so that the logs tell only of the install.
    with hosts.serving(build, "KIV_STATISTICS_HOST") as statistics:
        statistics.routes["/s.aspx"] = b""
        install(machine, package, build)
        # Nothing in a repair, an update or a removal that succeeds is a warning either, but the repair's refusal of
        # another base, which it asks for.
        for step in (lambda: repair_from_the_installed_copy(machine, package), lambda: update(machine, package),
                     lambda: (shutil.rmtree(package.folder), remove_from_the_installed_copy(machine))):
            for file in logs.files_in(wine).values():
                file.unlink()
            step()
            assert [str(record) for record in logged(wine, build) if record.severity in ("WARN", "ERROR")
                    and f"0x{BASE_REFUSED:08x}" not in record.message] == []
