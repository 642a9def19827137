"""The page in its window: what is on the screen, and what mouse and keyboard do."""

import os
import signal
import time

import pytest

from tools.desktop import Rectangle
from tools.wine import wait_until

pytestmark = pytest.mark.display

RED, GREEN, BLUE = (200, 0, 0), (0, 160, 0), (0, 0, 200)
STYLE = """<!doctype html><style>body { margin: 0 } .box { position: fixed; width: 200px; height: 40px }</style>"""


def test_the_page_is_painted_and_follows_the_window(host, desktop):
    page = host.open(STYLE + f"""<title>Größe ✓</title><body style="background: rgb{RED}"><h1>Größe ✓</h1>
        <div class=box style="right: 0; bottom: 0; background: rgb{BLUE}"></div>""")
    page.expect("title", text="Größe ✓", thread="ui")
    window = desktop.wait_for_window("Gr.*")
    window.wait_for_pixel(599, 399, BLUE)
    picture = window.picture()
    assert [picture.pixel(*at) for at in [(0, 0), (399, 399), (400, 360), (400, 359)]] == [RED, RED, BLUE, RED]

    page.send("resize", width=900, height=700)
    window.wait_for_pixel(899, 699, BLUE)
    assert window.picture().pixel(599, 399) == RED
    page.send("resize", width=240, height=120)
    window.wait_for_pixel(40, 80, BLUE)
    assert page.value("[innerWidth, innerHeight]") == [240, 120]

    page.run("document.title = 'Later'")
    page.expect("title", text="Later")
    (host.site / "next.html").write_text(f'<body style="background: rgb{GREEN}">')
    page.send("navigate", url="http://other.invalid/next.html")
    window.wait_for_pixel(239, 119, GREEN)


def test_the_last_frame_of_a_burst_is_shown(host, desktop, browser):
    page = host.open(STYLE + "<title>Burst</title>")
    [relay] = [number for number, command in browser.processes().items() if "browser_relay.exe" in command]
    page.run(f"""{{
        const draw = left => {{
          document.body.style.background = left ? `rgb(${{left * 10}}, 0, 0)` : 'rgb{GREEN}';
          if (left) requestAnimationFrame(() => draw(left - 1));
        }};
        setTimeout(draw, 500, 20);
    }}""")
    # While the relay stands still no frame is acknowledged, so the browser drops most of them.
    os.kill(relay, signal.SIGSTOP)
    time.sleep(3)
    os.kill(relay, signal.SIGCONT)
    desktop.wait_for_window("Burst").wait_for_pixel(300, 200, GREEN, timeout=30)


def test_clicks_and_the_wheel_reach_the_page(host, desktop):
    page = host.open(STYLE + f"""<title>Mouse</title><div style="height: 5000px"></div>
        <button class=box style="top: 50px; left: 50px"
                onclick="document.body.style.background = 'rgb{GREEN}'">Go</button>
        <iframe class=box style="top: 200px; left: 50px; border: 5px solid"
                srcdoc="<script>onmousedown = parent.note</script>"></iframe>
        <script>
          var seen = [];
          function note(e) {{ seen.push([e.type, e.button, e.clientX, e.clientY, e.screenX, e.screenY]); }}
          onclick = ondblclick = onauxclick = note;
        </script>""")
    window = desktop.wait_for_window("Mouse")
    window.wait_for_pixel(52, 202, (0, 0, 0))
    window.click(60, 70)
    window.wait_for_pixel(400, 300, GREEN)
    window.click(300, 10, "right")
    page.expect("context_menu", thread="ui")
    window.click(65, 215)
    window.click(400, 20, times=2)
    page.wait_for("seen", [["click", 0, 60, 70, 160, 170], ["auxclick", 2, 300, 10, 400, 110],
                           ["mousedown", 0, 10, 10, 165, 315], *[["click", 0, 400, 20, 500, 120]] * 2,
                           ["dblclick", 0, 400, 20, 500, 120]])
    window.scroll(400, 300, 3)
    page.wait_for("scrollY", 300)


def test_typing_edits_and_moves_through_a_form(host, desktop):
    page = host.open(STYLE + """<title>Keys</title><form onsubmit="window.submitted = true; return false">
        <input id=first class=box style="top: 0"><input id=second class=box style="top: 50px"
            onkeydown="return event.key != 'x'">
        <input id=tick type=checkbox class=box style="top: 100px">
        <button class=box style="top: 150px">OK</button></form>
        <div class=box style="top: 300px; background: black"></div>""")
    window = desktop.wait_for_window("Keys")
    window.wait_for_pixel(10, 310, (0, 0, 0))
    window.click(100, 20)
    page.wait_for("document.activeElement.id", "first")
    desktop.type('C:\\Program Files (x86)\\"Kiv"!')
    desktop.press("BackSpace", "Home", "Delete", "shift+d")
    page.wait_for("first.value", 'D:\\Program Files (x86)\\"Kiv"')

    desktop.press("shift+Right", "shift+Right", "ctrl+c", "Tab")
    page.wait_for("document.activeElement.id", "second")
    desktop.type("axb")
    desktop.press("ctrl+v", "Tab", "space", "Tab", "Return")
    page.wait_for("[second.value, tick.checked, window.submitted]", ["ab:\\", True, True])


def test_the_list_of_a_select_is_seen_and_used(host, desktop):
    page = host.open(STYLE + f"""<title>List</title><select id=list class=box style="background: rgb{RED}">
        <option>one<option id=two style="background: rgb{BLUE}">two</select>""")
    window = desktop.wait_for_window("List")
    window.wait_for_pixel(100, 5, RED)
    window.click(100, 20)
    page.wait_for("two.checkVisibility()", True)
    middle = round(page.value("two.getBoundingClientRect().top")) + 10
    window.wait_for_pixel(150, middle, BLUE)
    window.click(150, middle)
    page.wait_for("list.value", "two")


def test_a_frameless_window_can_be_dragged(host, desktop):
    page = host.open(STYLE + f"""<title>Drag</title><body style="background: rgb{RED}"><script>
          let grip;
          onmousedown = e => grip = [e.clientX, e.clientY];
          onmousemove = e => grip && probe.Send([e.screenX - grip[0], e.screenY - grip[1]], 'move');
          onmouseup = () => probe.Send([], 'dropped', grip = null);
        </script>""")
    window = desktop.wait_for_window("Drag")
    window.wait_for_pixel(5, 5, RED)
    window.drag(300, 10, right=210, down=-60)
    page.expect("message", name="dropped")
    wait_until(lambda: window.rectangle == Rectangle(310, 40, 600, 400), "the window to arrive", timeout=30)


def test_a_popup_has_a_window_and_the_bridge(host, desktop):
    (host.site / "popup.html").write_text(f"""<title>Popup</title><body style="background: rgb{BLUE}">""")
    page = host.open("<title>Opener</title>")
    page.run("open('popup.html', 'help')")
    page.expect("popup", url="http://setup.invalid/popup.html", name="help", thread="ui")
    popup = host.next_page()
    window = desktop.wait_for_window("Popup")
    window.wait_for_pixel(299, 199, BLUE)
    assert window.rectangle == Rectangle(800, 100, 300, 200)
    assert popup.value("[document.title, opener.document.title]") == ["Popup", "Opener"]

    page.run(f"document.body.style.background = 'rgb{GREEN}'")
    desktop.wait_for_window("Opener").wait_for_pixel(5, 5, GREEN)
    popup.start("close()")
    popup.expect("closed", name="help", has_window=True, thread="ui")
    wait_until(lambda: not desktop.windows("Popup"), "the popup to go")

    page.run("window.refused = open('popup.html', 'refused')")
    page.wait_for("refused.closed", True)
    assert len(host.events("created")) == 2


def test_a_blank_popup_shows_what_its_opener_writes(host, desktop):
    page = host.open("")
    page.run(f"""{{
        const {{document}} = open();
        document.title = 'Written';
        document.body.style.background = 'rgb{BLUE}';
    }}""")
    host.next_page()
    desktop.wait_for_window("Written").wait_for_pixel(299, 199, BLUE)


# All pages run in one process of the browser, so one that waited for ever in a call would hold up every other.
def test_a_popup_closed_in_the_middle_of_its_calls_leaves_its_opener_running(host, desktop):
    (host.site / "busy.html").write_text("<title>Busy</title><script>setInterval(() => probe.Echo(1), 0)</script>")
    page = host.open(STYLE + "<title>Opener</title>")
    page.run("open('busy.html', 'busy')")
    popup = host.next_page()
    desktop.wait_for_window("Busy")
    popup.send("close")
    popup.expect("closed", thread="ui")
    page.run(f"document.body.style.background = 'rgb{GREEN}'")
    desktop.wait_for_window("Opener").wait_for_pixel(5, 5, GREEN)
