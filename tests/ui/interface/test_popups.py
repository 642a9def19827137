"""However a popup of the page closes, the page behind it goes on: it paints, it is answered, and it can close."""

import json

import pytest

from tests.ui.interface.session import TITLE, Session
from tools.wine import wait_until

pytestmark = pytest.mark.display

RED, BLUE = (200, 0, 0), (0, 0, 200)

# Told by its opener how to go. "call" closes it from inside a reply that the native side hands to the page, while the
# native side waits for that function of the popup's to return.
POPUP = """<!doctype html><title>Popup</title><body style="background: rgb(0, 160, 0)"><script>
const ways = {
  command: () => app.SendMessage('appWindow.Close'),
  script: () => close(),
  call: () => {
    app.RegisterCallback('appSystem.GetOsLanguage.Callback', () => app.SendMessage('appWindow.Close'));
    app.SendMessage('appSystem.GetOsLanguage', []);
  },
  dialog: () => app.SendMessage('appOpenFile', ['Pick one']),
};
onmessage = ({data}) => ways[data]();
const tell = action => app.SendMessage('SetupApi.Set', [JSON.stringify({action, data: '0', token: 'nobody'})]);
onmousedown = () => tell('pressed');
setInterval(() => tell('popup'), 20);
</script>"""

# Each tick repaints the page, counts on it, and reaches the engine as "set tick".
TICKER = f"""window.ticks = 0;
document.body.innerHTML = '<h1 style="color: white; font: 60px sans-serif"></h1>';
setInterval(() => {{
  document.body.style.background = ++ticks % 2 ? 'rgb{RED}' : 'rgb{BLUE}';
  document.body.firstChild.textContent = ticks;
  tell('tick', ticks);
}}, 50);
window.popup = open('popup.html', 'help');
0"""


@pytest.fixture
def session(wine, build, browser, tmp_path):
    """A session that hangs is ended, so that the next one starts alone."""
    session = Session(wine, build, tmp_path, other_pages={"popup.html": POPUP})
    yield session
    if session.process.running:
        wine.kill(session.process.id)
    browser.wait_until_gone()


@pytest.mark.parametrize("way", ["command", "script", "alt+F4", "call"])
def test_the_page_lives_on_after_its_popup_has_closed(way, session, desktop, tmp_path):
    session.value(TICKER)
    popup = desktop.wait_for_window("Popup")
    popup.wait_for_pixel(5, 5, (0, 160, 0))
    if way == "alt+F4":
        popup.click(5, 5)
        session.wait_for("set", "pressed")
        desktop.press("alt+F4")
    else:
        session.value(f"popup.postMessage('{way}', '*')")
    wait_until(lambda: not desktop.windows("Popup"), "the popup to go")

    ticks = len(session.lines("set", "tick"))
    window = desktop.wait_for_window(TITLE)
    for number, colour in enumerate((RED, BLUE)):
        window.wait_for_pixel(300, 300, colour, timeout=30)
        window.save_screenshot(tmp_path / f"{way} {number}.png")
    wait_until(lambda: len(session.lines("set", "tick")) > ticks + 2, "more ticks", timeout=30)
    assert session.value("popup.closed") is True
    assert session.close() == 0



# A dialog's thread is not its owner's, so the end of its owner's window does not end it.
@pytest.mark.parametrize("opener, way", [("popup", "command"), ("popup", "alt+F4"), ("page", "command")])
def test_closing_the_setup_ends_its_open_dialogs(opener, way, session, desktop, tmp_path):
    session.value(TICKER)
    desktop.wait_for_window("Popup").wait_for_pixel(5, 5, (0, 160, 0))
    if opener == "popup":
        session.value("popup.postMessage('dialog', '*')")
    else:
        session.value("void app.SendMessage('appOpenFile', ['Pick one'])")
    desktop.wait_for_window("Pick one")

    window = desktop.wait_for_window(TITLE)
    ticks = len(session.lines("set", "tick"))
    for number, colour in enumerate((RED, BLUE)):
        window.wait_for_pixel(700, 500, colour, timeout=30)
        window.save_screenshot(tmp_path / f"{opener} {way} {number}.png")
    wait_until(lambda: len(session.lines("set", "tick")) > ticks + 2, "more ticks", timeout=30)
    if way == "alt+F4":
        # Until the click has been handled, the dialog is still in front, and the keys would be lost on their way to it.
        session.value("void (onmousedown = () => tell('pressed'))")
        window.click(700, 500)
        session.wait_for("set", "pressed")
        desktop.press("alt+F4")
    else:
        session.start("app.SendMessage('appWindow.Close')")
    assert session.result() == 0
    assert not desktop.windows("Pick one")


# Keeps calling, and leaves its document when told: at once, or from inside a reply that the native side hands to it.
LEAVING_POPUP = """<!doctype html><title>Popup</title><body style="background: rgb(0, 160, 0)"><script>
const targets = {missing: 'missing.html', refused: 'http://127.0.0.1:9/', blank: 'about:blank', same: 'other.html'};
const leave = target => target == 'reload' ? location.reload() : location.href = targets[target];
const ways = {
  now: leave,
  call: target => {
    app.RegisterCallback('appSystem.GetOsLanguage.Callback', () => leave(target));
    app.SendMessage('appSystem.GetOsLanguage', []);
  },
};
onmessage = ({data: [way, target]}) => ways[way](target);
setInterval(() => app.SendMessage('SetupApi.Set', [JSON.stringify({action: 'popup', data: '0', token: 'nobody'})]), 20);
window.ready = true;
</script>"""

# Opens the popup, sends it away, waits until its document is another, sees the page tick on, and closes the popup.
LEAVE_ONCE = """(async () => {
  const until = test => new Promise(done => { const timer = setInterval(() => test() && done(clearInterval(timer)), 5); });
  const left = document => { try { return popup.document !== document; } catch { return true; } };
  const popup = open('popup.html', 'help');
  await until(() => popup.ready);
  const document = popup.document;
  popup.postMessage(%s, '*');
  await until(() => left(document));
  const ticks = window.ticks;
  await until(() => window.ticks > ticks + 2);
  popup.close();
  await until(() => popup.closed);
  return ticks;
})()"""

LEAVINGS = 10


# The document that goes may be waiting for a call that its frame will never answer, and its process is the page's.
@pytest.mark.parametrize("way, target", [
    ("now", "missing"), ("now", "refused"), ("call", "blank"), ("call", "same"), ("call", "reload"),
])
def test_the_page_lives_on_after_its_popup_has_left_its_document(way, target, wine, build, browser, desktop,
                                                                   tmp_path):
    session = Session(wine, build, tmp_path, other_pages={"popup.html": LEAVING_POPUP, "other.html": LEAVING_POPUP})
    try:
        session.value(TICKER.replace("window.popup = open('popup.html', 'help');", ""))
        for _ in range(LEAVINGS):
            session.value(LEAVE_ONCE % json.dumps([way, target]), timeout=30)
        window = desktop.wait_for_window(TITLE)
        for number, colour in enumerate((RED, BLUE)):
            window.wait_for_pixel(300, 300, colour, timeout=30)
            window.save_screenshot(tmp_path / f"{target} {number}.png")
        assert session.close() == 0
    finally:
        if session.process.running:
            wine.kill(session.process.id)
        browser.wait_until_gone()
