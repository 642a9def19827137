"""However a popup of the page closes, the page behind it goes on: it paints, it is answered, and it can close."""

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
};
onmessage = ({data}) => ways[data]();
setInterval(() => app.SendMessage('SetupApi.Set', [JSON.stringify({action: 'popup', data: '0', token: 'nobody'})]), 20);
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
