"""However the interface ends, Run returns, says why, and leaves nothing behind."""

import os
import signal

import pytest

from tests.ui.interface.session import TITLE, Session
from tools.desktop import Rectangle
from tools.wine import wait_until

pytestmark = pytest.mark.display

NOT_INITIALIZED = 0xE0010078


@pytest.fixture
def start(wine, build, browser, tmp_path):
    yield lambda **options: Session(wine, build, tmp_path, **options)
    browser.wait_until_gone()


def test_the_window_opens_where_it_was_closed(start, desktop):
    session = start()
    window = desktop.wait_for_window(TITLE)
    assert window.rectangle == Rectangle(100, 100, 754, 520)
    session.value("app.SendMessage('appWindow.Move', [30, 40]), app.SendMessage('appWindow.Size', [900, 600])")
    window.wait_for_pixel(890, 590, (0, 128, 0))
    assert session.close() == 0

    session = start()
    assert desktop.wait_for_window(TITLE).rectangle == Rectangle(30, 40, 900, 600)
    assert session.close() == 0


def test_a_saved_place_that_fits_no_screen_is_not_taken(start, wine, desktop):
    session = start()
    desktop.wait_for_window(TITLE)
    assert session.close() == 0
    key = r"HKCU\SOFTWARE\Kiv\Framework\0\Dialogs\WindowsPos\SetupMainWnd"
    listed = wine.builtin("reg", "query", key, "/v", "WndPos").check().text
    value = bytearray.fromhex(listed.split("REG_BINARY")[1].split()[0])
    value[31] ^= 0x80  # The sign of the left edge, which the check word never sees.
    wine.builtin("reg", "add", key, "/v", "WndPos", "/t", "REG_BINARY", "/d", value.hex(), "/f").check()

    session = start()
    assert desktop.wait_for_window(TITLE).rectangle == Rectangle(100, 100, 754, 520)
    assert session.close() == 0


def test_a_saved_place_too_small_to_use_is_not_taken(start, desktop):
    session = start()
    window = desktop.wait_for_window(TITLE)
    session.value("app.SendMessage('appWindow.Size', [1, 1])")
    wait_until(lambda: window.rectangle.width == 1, "the window to shrink")
    assert session.close() == 0

    session = start()
    assert desktop.wait_for_window(TITLE).rectangle == Rectangle(100, 100, 754, 520)
    assert session.close() == 0


def test_closing_during_a_flood_of_events_and_requests(start):
    session = start()
    session.start("""const run = action => app.SendMessage('SetupApi.Run', [JSON.stringify({action})]);
                     for (let i = 0; i < 4; ++i) run('flood');
                     for (let i = 0; i < 100; ++i) run('raise');
                     app.SendMessage('appWindow.Close'), app.SendMessage('appWindow.Close');
                     for (let i = 0; i < 100; ++i) run('raise')""")
    assert session.result() == 0
    assert len(session.lines("run", "flood")) == 4 and session.lines("run", "raise")


def test_closing_behind_large_translations_ends(start):
    """Each of these once took half a minute, and a close waited for all of them. What they cost as they grow,
    tests/ui/translations/syntax_test.cpp measures."""
    session = start()
    session.start("""const token = ('%x% ' + '.'.repeat(96)).repeat(4000) + '|%x%=y'.repeat(100000) + '|';
                     for (let i = 0; i < 12; ++i) app.SendMessage('Lng.Translate', [JSON.stringify({token})]);
                     app.SendMessage('appWindow.Close')""")
    assert session.result() == 0


def test_a_browser_that_dies_is_a_failure(start, browser, desktop):
    session = start()
    desktop.wait_for_window(TITLE)
    os.kill(browser.main_process(), signal.SIGKILL)
    assert session.result() == NOT_INITIALIZED


def test_a_start_page_that_is_missing_is_a_failure(start):
    assert start(page_name="other.html").result() == NOT_INITIALIZED


def test_a_package_that_is_missing_is_a_failure(start):
    assert start(page_name=None).result() >= 0x80000000


def test_a_machine_without_a_browser_is_a_failure(start, browser):
    browser.uninstall()
    try:
        assert start().result() == NOT_INITIALIZED
    finally:
        browser.install()
