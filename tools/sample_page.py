"""Works the sample's page with the mouse and keyboard, and knows where sample/page/setup.css puts things."""

from tools.desktop import Desktop
from tools.wine import wait_until

TITLE_END = " - Kiv Setup"
CHOICE = "What would you like to do?"
SUCCESS = "All done"

CONTROLS = {
    "install": (325, 101), "repair": (481, 101), "remove": (638, 101),
    "first product": (261, 160),
    "folder": (580, 361),
    "start": (680, 477), "cancel": (285, 477), "finish": (680, 477),
    "English": (63, 482), "Czech": (147, 482),
    "close": (731, 18),
}
# Inside each view's number in the list of steps, which is filled while that view is shown.
STEP_MARKS = {"choose": (28, 127), "work": (28, 171), "done": (28, 215)}
CURRENT_STEP = (255, 255, 255)
FOLDER_BORDER = (400, 343)
REFUSED = (192, 50, 43)


class SamplePage:
    """Waits for the window of the one setup that runs in a prefix with a display.

    Each wait first calls `check`, which may raise to end it: when the setup has ended, say.
    """

    def __init__(self, prefix, check=lambda: None):
        self.desktop = Desktop(prefix)
        self._check = check
        self.window = wait_until(lambda: check() or self.desktop.windows(f".+{TITLE_END}"), "the setup's window")[0]

    def wait_for_view(self, *views):
        """Returns the first of these that is seen on the screen.

        The page sets the title with each view, so a timeout names both: a title that is already the awaited view's
        means that its picture never came, and an older one that the page never got there.
        """
        def shown():
            self._check()
            return next((view for view in views if view in self.shown_views()), None)

        try:
            return wait_until(shown, f"the view {' or '.join(views)}")
        except TimeoutError as timeout:
            seen = " and ".join(self.shown_views()) or "no view"
            raise TimeoutError(f'{timeout}; the screen shows {seen}, titled "{self.window.title}"') from None

    def shown_views(self):
        picture = self.window.picture()
        return [view for view, mark in STEP_MARKS.items() if picture.pixel(*mark) == CURRENT_STEP]

    def wait_for(self, view, heading):
        """Until that view is on the screen with that heading. Raises at once if the setup ends in another way."""
        def reached():
            shown, title = self.wait_for_view(view, "done"), self.window.title
            if shown == "done" and title != heading + TITLE_END:
                raise RuntimeError(f'the page ended with "{title}", not with "{heading}"')
            return title == heading + TITLE_END

        wait_until(reached, f'the heading "{heading}"')

    def wait_for_refusal(self):
        self.window.wait_for_pixel(*FOLDER_BORDER, REFUSED)

    def click(self, control):
        self.window.click(*CONTROLS[control])

    def enter_folder(self, folder):
        self.click("folder")
        self.desktop.press("ctrl+a")
        self.desktop.type(folder)
