"""A person installs, repairs and removes the sample products in the window of the signed kivsetupx.exe."""

import pytest

from tests.support.setup.machine import Machine
from tools.sample_page import CHOICE, SUCCESS, SamplePage
from tools.wine import wait_until

pytestmark = [pytest.mark.display, pytest.mark.usefixtures("browser")]

PRODUCTS = ["runtime", "notes"]


def open_setup(wine, folder, *arguments):
    setup = wine.start(folder / "kivsetupx.exe", *arguments)
    page = SamplePage(wine)
    page.wait_for("choose", CHOICE)
    return setup, page


def finish(machine, setup, page, heading=SUCCESS):
    page.wait_for("done", heading)
    page.click("finish")
    assert setup.wait().code == 0
    wait_until(lambda: not machine.processes("kivsetupx.exe"), "the setup to end")
    machine.wait_for_cleanup()


def test_install_then_repair_in_czech_and_remove_from_the_installed_copy(fresh_wine, machine, package):
    payloads = [package.payload(product) for product in PRODUCTS]
    setup, page = open_setup(fresh_wine, package.folder)
    page.desktop.press("Return")  # The page has the keyboard before any click.
    finish(machine, setup, page)
    assert [machine.files_of(product) for product in PRODUCTS] == payloads
    assert [machine.version_of(product) for product in PRODUCTS] == ["1.0", "1.0"]

    package.folder.rename(package.folder.with_name("Elsewhere"))
    (machine.base / "notes/welcome.txt").write_text("damaged")
    (machine.base / "runtime/about.txt").unlink()
    setup, page = open_setup(fresh_wine, machine.setup, "/mode=offline")
    page.click("Czech")
    page.wait_for("choose", "Co chcete provést?")
    page.desktop.press("Return")  # With everything installed, the page offers to repair.
    finish(machine, setup, page, "Hotovo")
    assert [machine.files_of(product) for product in PRODUCTS] == payloads

    setup, page = open_setup(fresh_wine, machine.setup, "/mode=offline")
    page.click("remove")
    page.click("start")
    finish(machine, setup, page)
    assert [machine.version_of(product) for product in PRODUCTS] == [None, None]
    assert machine.setup_record() is None
    assert [name for name in (*PRODUCTS, "Setup") if (machine.base / name).exists()] == []


def test_a_refused_folder_is_mended_by_keyboard(fresh_wine, package):
    base = r"C:\My programs\Kiv"
    machine = Machine(fresh_wine, base)
    setup, page = open_setup(fresh_wine, package.folder)
    page.enter_folder(r"\\server\share")
    page.desktop.press("Return")
    page.wait_for_refusal()
    assert machine.setup_record() is None

    page.enter_folder(base)
    page.desktop.press("Tab", "Tab", "Return")
    page.wait_for("done", SUCCESS)
    page.desktop.press("Return")
    assert setup.wait().code == 0
    assert machine.setup_record()["install_base_path"] == base
    assert machine.files_of("notes") == package.payload("notes")


def test_the_page_drags_the_window_and_closing_it_at_once_installs_nothing(fresh_wine, machine, package):
    setup, page = open_setup(fresh_wine, package.folder)
    before = page.window.rectangle
    page.window.drag(100, 350, 60, 40)
    wait_until(lambda: (page.window.rectangle.x, page.window.rectangle.y) == (before.x + 60, before.y + 40),
               "the window to follow the pointer")
    page.click("close")
    assert setup.wait().code == 0
    assert machine.setup_record() is None
    assert not machine.base.exists()
