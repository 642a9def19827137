"""Works a setup's page with the mouse and keyboard, as a person would, finding its controls by the ids that
docs/page.md lists: the sample's page, or one's own that keeps them, in any language, colours and layout.

Where a control is, and which view is shown, come from the browser (tools/page_debugger.py); what the window shows is
its own picture, which must agree with the browser's.
"""

import json
import math

from tools.browser import profiles
from tools.desktop import Desktop, Picture
from tools.page_debugger import PageDebugger, PageGone
from tools.wine import wait_until
from tools.wine.prefix import TIME_LIMIT

PROGRAM = "kivsetupx.exe"
CHOICE = "What would you like to do?"
SUCCESS = "All done"

VIEWS = ("choose", "work", "done")
CONTROLS = {
    "install": '#choose input[name="action"][value="install"]',
    "repair": '#choose input[name="action"][value="repair"]',
    "remove": '#choose input[name="action"][value="remove"]',
    "first product": "#products input",
    "folder": "#folder",
    "start": "#start", "cancel": "#cancel", "finish": "#finish",
    "English": '[data-language="1033"]', "Czech": '[data-language="1029"]',
    "close": "#close",
}

# Each view that is shown, with its heading (its first h1, or else the view itself) and where that lies.
SHOWN_VIEWS = """%s.map((id) => document.getElementById(id)).filter((view) =>
  view && !view.hidden && view.getClientRects().length > 0 && getComputedStyle(view).visibility !== "hidden"
).map((view) => {
  const mark = view.querySelector("h1") ?? view;
  const { x, y, width, height } = mark.getBoundingClientRect();
  return { view: view.id, heading: mark.textContent.trim(), box: [x, y, width, height] };
})""" % json.dumps(VIEWS)

# Where a person clicks the control: the middle of its label, if it has one, else of itself; and what is there.
PLACE_OF = """((selector) => {
  const control = document.querySelector(selector);
  if (!control) return null;
  const seen = control.labels?.[0] ?? control;
  const { x, y, width, height } = seen.getBoundingClientRect();
  const middle = [x + width / 2, y + height / 2];
  const hit = width > 0 && height > 0 ? document.elementFromPoint(...middle) : null;
  const hits = hit !== null && (seen.contains(hit) || control.contains(hit));
  return { middle, hits, there: hit ? hit.outerHTML.slice(0, 100) : "nothing" };
})(%s)"""

VIEWPORT = "[innerWidth, innerHeight]"
REFUSED = """document.getElementById("folder")?.ariaInvalid === "true" &&
  document.getElementById("refusal")?.textContent.trim() !== \"\""""


class SamplePage:
    """Waits for the window of the one setup that runs in a prefix with a display, and for its page.

    The prefix's browser must be registered with `Browser(..., debugged=True)`. Each wait first calls `check`, which
    may raise to end it: when the setup has ended, say.
    """

    def __init__(self, prefix, check=lambda: None):
        self.desktop = Desktop(prefix)
        self._check = check
        self._pictures = {}
        self._debugger = wait_until(lambda: check() or self._find_debugger(prefix), "the setup's page")
        self.window = wait_until(lambda: check() or self._find_window(), "the setup's window")

    def _find_debugger(self, prefix):
        return next(filter(None, map(PageDebugger.of, profiles(prefix))), None)

    def _find_window(self):
        width, height = self.evaluate(VIEWPORT)
        windows = self.desktop.windows_of(PROGRAM)
        return next((window for window in windows
                     if (window.rectangle.width, window.rectangle.height) == (width, height)), None)

    def evaluate(self, expression):
        try:
            return self._debugger.evaluate(expression)
        except PageGone:
            self._check()
            raise

    def views(self):
        """The views that the page shows, with their headings and their places."""
        return self.evaluate(SHOWN_VIEWS)

    def on_screen(self, view, picture):
        """Whether the window's picture shows the view's heading as the browser paints it now."""
        x, y, width, height = view["box"]
        left, top = math.floor(x), math.floor(y)
        width, height = math.ceil(x + width) - left, math.ceil(y + height) - top
        if not view["heading"] or width <= 0 or height <= 0:
            return False
        painted = self._debugger.picture(left, top, width, height)
        return painted is not None and Picture.from_png(painted).part(0, 0, width, height) == picture.part(
            left, top, width, height)

    def look(self):
        """A picture of the window, and the ids of the views that it shows: the page shows them before and after the
        picture is taken, and the browser paints their headings as the picture has them."""
        before = self.views()
        picture = self.window.picture()
        after = self.views()
        shown = [view for view in after if view in before and self.on_screen(view, picture)]
        self._pictures |= {view["view"]: (picture, view["heading"]) for view in shown}
        return [view["view"] for view in shown], picture

    def picture_of(self, view):
        """The last picture of the window that showed the view, with the view's heading then; or None."""
        return self._pictures.get(view)

    def shown_views(self):
        return self.look()[0]

    def wait_for_view(self, *views, timeout=TIME_LIMIT):
        """Returns the first of these that the window shows.

        A timeout names what the page shows, which the window may not have painted.
        """
        def shown():
            self._check()
            return next((view for view in views if view in self.shown_views()), None)

        try:
            return wait_until(shown, f"the view {' or '.join(views)}", timeout)
        except TimeoutError as timeout:
            self._check()
            seen = " and ".join(f'{view["view"]} ("{view["heading"]}")' for view in self.views()) or "no view"
            painted = " and ".join(self.shown_views()) or "none of them"
            raise TimeoutError(f"{timeout}; the page shows {seen}, the window {painted}") from None

    def wait_for(self, view, heading):
        """Until that view is on the screen with that heading. Raises at once if the setup ends in another way."""
        def reached():
            shown = self.wait_for_view(view, "done")
            headings = {found["view"]: found["heading"] for found in self.views()}
            if shown == "done" and headings.get("done") != heading:
                raise RuntimeError(f'the page ended with "{headings.get("done")}", not with "{heading}"')
            return headings.get(view) == heading

        wait_until(reached, f'the heading "{heading}"')

    def wait_for_refusal(self):
        wait_until(lambda: self._check() or self.evaluate(REFUSED), "the page to refuse the folder")

    def click(self, control):
        """Raises if the page lacks the control, or something else lies where it is seen."""
        selector = CONTROLS[control]
        place = self.evaluate(PLACE_OF % json.dumps(selector))
        if place is None:
            raise RuntimeError(f"the page has no {selector}, which is its {control} (docs/page.md)")
        if not place["hits"]:
            raise RuntimeError(f"the page's {control}, {selector}, is hidden or covered by {place['there']}")
        self.window.click(*place["middle"])

    def enter_folder(self, folder):
        self.click("folder")
        self.desktop.press("ctrl+a")
        self.desktop.type(folder)
