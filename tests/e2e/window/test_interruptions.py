"""Installs through the window that do not simply run to their end."""

import shutil

import pytest

from tools import html_package, logs
from tools.desktop import Desktop
from tools.sample_page import CHOICE, PROGRAM, SamplePage
from tools.setup_package import PAGE
from tools.workbench.shell import CHECKOUT
from tools.wine import wait_until

pytestmark = [pytest.mark.display, pytest.mark.usefixtures("browser")]

FAIL, BROWSER_FAILED, SOME_FAILED, ABORTED, INVALID_DATA = 0xE0010003, 0xE0010078, 0xA001F90D, 0xE0010057, 0xE0010045
PRODUCTS = ["runtime", "scripted", "addon"]
SAMPLE_PAGE = CHECKOUT / "sample/page"


def start_install(machine, package, **script):
    """Returns once the runtime is installed. The scripted product is next, and the add-on last."""
    package.add_scripted("scripted", requires=["runtime"], **script)
    package.add_scripted("addon", requires=["scripted"])
    package.offer(*PRODUCTS)
    setup = machine.wine.start(package.folder / "kivsetupx.exe")
    page = SamplePage(machine.wine)
    page.wait_for("choose", CHOICE)
    page.click("start")
    wait_until(lambda: machine.version_of("runtime"), "the runtime to be installed")
    return setup, page


def installed(machine):
    return [product for product in (*PRODUCTS, "notes") if machine.version_of(product)]


def test_cancel_keeps_what_was_finished_and_installs_no_more(fresh_wine, machine, package):
    setup, page = start_install(machine, package, block=True)
    page.wait_for("work", "Installing")
    page.click("cancel")
    page.wait_for("done", "Setup was cancelled")
    page.click("finish")
    # The run did not do all that it was asked, and says so, as the page did.
    assert setup.wait().code == ABORTED
    assert installed(machine) == ["runtime"]


@pytest.mark.parametrize("script, code, products", [({}, 0, PRODUCTS), ({"result": FAIL}, SOME_FAILED, ["runtime"])],
                         ids=["succeeds", "fails"])
def test_closing_the_window_lets_the_install_run_to_its_end(fresh_wine, build, machine, package, script, code, products):
    """The run's end comes after the window's, and still gives the exit code."""
    signal = fresh_wine.drive_c / "proceed"
    setup, page = start_install(machine, package, await_file=fresh_wine.name(signal), **script)
    page.wait_for("work", "Installing")
    page.click("close")
    wait_until(lambda: not page.desktop.windows_of(PROGRAM), "the window to close")
    log = logs.files_in(fresh_wine)["setup.log"]
    wait_until(lambda: "'STR:finalize'" in logs.render(log, logs.keys_of(build)), "the setup to begin its end")
    assert setup.running and installed(machine) == ["runtime"]
    signal.touch()
    assert setup.wait().code == code
    assert installed(machine) == products


def test_a_failure_that_the_page_has_shown_names_the_product_and_ends_with_the_runs_code(fresh_wine, machine, package):
    setup, page = start_install(machine, package, result=FAIL)
    page.wait_for("done", "Setup could not finish")
    explanation = page.evaluate('document.getElementById("explanation").textContent')
    # The add-on, which requires what failed, never ran: its line says what it lacked.
    assert explanation.split("\n")[1:] == ["scripted: Something went wrong (0xE0010003). The setup's log has the "
                                           "details. (0xE0010003)",
                                           "addon: it did not run, since it requires scripted, which did not succeed in "
                                           "this run or was not in it."], explanation
    page.click("finish")
    assert setup.wait().code == SOME_FAILED
    assert "scripted" not in installed(machine)


def test_a_request_of_the_page_that_the_engine_refuses_is_named_and_ends_the_run_with_its_code(fresh_wine, build,
                                                                                             machine, package):
    """A page that sends the mode as a text gives up after the first; the run must not end as a success."""
    page_folder = shutil.copytree(SAMPLE_PAGE, fresh_wine.drive_c / "page")
    script = page_folder / "setup.js"
    sent = "setup_mode: chosen.includes(product) ? MODES[action] : MODES.none"
    assert sent in script.read_text()
    script.write_text(script.read_text().replace(sent, f"setup_mode: String({sent.partition(' ')[2]})"))
    html_package.pack(page_folder, package.folder / PAGE, build)
    setup = fresh_wine.start(package.folder / "kivsetupx.exe")
    page = SamplePage(fresh_wine)
    page.wait_for("choose", CHOICE)
    page.click("start")
    page.wait_for("done", "Setup could not finish")
    explanation = page.evaluate('document.getElementById("explanation").textContent')
    assert explanation.split("\n")[1:] == ["The setup refused the page's request “set mode runtime” (0xE0010045)."], \
        explanation
    page.click("finish")
    assert setup.wait().code == INVALID_DATA
    assert installed(machine) == []


def test_without_a_browser_the_error_box_shows(fresh_wine, machine, package, browser):
    browser.uninstall()
    setup = fresh_wine.start(package.folder / "kivsetupx.exe")
    desktop = Desktop(fresh_wine)
    desktop.wait_for_window("Error").click(10, 10)
    desktop.press("Return")
    assert setup.wait().code == BROWSER_FAILED
    assert machine.setup_record() is None
