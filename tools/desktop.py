"""What a person does at a Wine prefix's display: looking at windows, clicking and typing, all as real X events."""

import dataclasses
import re
import subprocess

from tools.wine import wait_until

BUTTONS = {"left": 1, "middle": 2, "right": 3}
WHEEL_UP, WHEEL_DOWN = 4, 5


@dataclasses.dataclass(frozen=True)
class Rectangle:
    x: int
    y: int
    width: int
    height: int


@dataclasses.dataclass(frozen=True)
class Picture:
    width: int
    height: int
    data: bytes = dataclasses.field(repr=False)

    @staticmethod
    def from_ppm(data):
        _, size, _, pixels = data.split(b"\n", 3)
        return Picture(*map(int, size.split()), pixels)

    @staticmethod
    def from_png(data):
        converted = subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"], input=data, capture_output=True,
                                   check=True, timeout=60)
        return Picture.from_ppm(converted.stdout)

    def save(self, path):
        """As a PNG file."""
        ppm = b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data
        subprocess.run(["convert", "ppm:-", f"png:{path}"], input=ppm, capture_output=True, check=True, timeout=60)

    def pixel(self, x, y):
        """(red, green, blue)"""
        at = 3 * (y * self.width + x)
        return tuple(self.data[at:at + 3])

    def part(self, x, y, width, height):
        """The rectangle's pixels, or None where it is not whole inside."""
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            return None
        return b"".join(self.data[3 * (row * self.width + x):3 * (row * self.width + x + width)]
                        for row in range(y, y + height))


class Desktop:
    def __init__(self, prefix):
        self._environment = prefix.environment

    def run(self, *command, check=True):
        return subprocess.run(list(map(str, command)), env=self._environment, stdin=subprocess.DEVNULL,
                              capture_output=True, check=check, timeout=60).stdout

    def windows(self, title=".+"):
        """The visible top-level windows whose whole title matches the regular expression."""
        found = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False)
        return [Window(self, int(number)) for number in found.split()]

    def windows_of(self, program):
        """The visible top-level windows of a Windows program, by its file name: kivsetupx.exe."""
        found = self.run("xdotool", "search", "--onlyvisible", "--classname", f"^{re.escape(program)}$", check=False)
        return [Window(self, int(number)) for number in found.split()]

    def wait_for_window(self, title=".+", **options):
        return wait_until(lambda: self.windows(title), f"the window {title}", **options)[0]

    def type(self, text):
        """Into the window that was clicked last."""
        # For a character that no key has, xdotool changes the keyboard map for a moment, which Wine must not miss.
        self.run("xdotool", "type", "--delay", 12 if text.isascii() else 700, "--", text)

    def press(self, *keys):
        """By X's names: press("Tab", "ctrl+a", "Return")."""
        self.run("xdotool", "key", *keys)


class Window:
    """A top-level window. Positions are counted from its top left corner, as a frameless page counts them."""

    def __init__(self, desktop, number):
        self._desktop = desktop
        self._number = number

    @property
    def title(self):
        return self._desktop.run("xdotool", "getwindowname", self._number).decode().removesuffix("\n")

    @property
    def rectangle(self):
        text = self._desktop.run("xdotool", "getwindowgeometry", "--shell", self._number).decode()
        values = dict(line.split("=") for line in text.split())
        return Rectangle(*(int(values[name]) for name in ("X", "Y", "WIDTH", "HEIGHT")))

    def _at(self, x, y, *then):
        self._desktop.run("xdotool", "mousemove", "--window", self._number, round(x), round(y), *then)

    def hover(self, x, y):
        self._at(x, y)

    def click(self, x, y, button="left", times=1):
        """Also gives the window the keyboard, which no window manager does under Xvfb.

        Windows sends keys to the window in front, and the click brings this one to the front only once its program has
        handled it: a key pressed earlier goes to the window that was in front before. So before pressing keys, wait
        for a sign that the page has seen the click.
        """
        self._desktop.run("xdotool", "windowfocus", self._number)
        self._at(x, y, "click", "--repeat", times, "--delay", 20, BUTTONS[button])

    def scroll(self, x, y, notches):
        """Positive notches go down the page."""
        self._at(x, y, "click", "--repeat", abs(notches), "--delay", 20, WHEEL_DOWN if notches > 0 else WHEEL_UP)

    def drag(self, x, y, right, down, steps=5):
        """Presses at the position, moves by that far on the screen wherever the window goes meanwhile, and lets go."""
        start = self.rectangle
        self._at(x, y, "mousedown", BUTTONS["left"])
        for step in range(1, steps + 1):
            self._desktop.run("xdotool", "mousemove", start.x + x + right * step // steps,
                              start.y + y + down * step // steps)
        self._desktop.run("xdotool", "mouseup", BUTTONS["left"])

    def _capture(self, *target):
        area = self.rectangle
        crop = f"{area.width}x{area.height}{area.x:+}{area.y:+}"
        return self._desktop.run("import", "-silent", "-window", "root", "-crop", crop, "+repage", "-depth", 8, *target)

    def picture(self):
        """What the screen shows where the window is."""
        return Picture.from_ppm(self._capture("ppm:-"))

    def save_screenshot(self, path):
        self._capture(f"png:{path}")

    def wait_for_pixel(self, x, y, colour, **options):
        def shown():
            picture = self.picture()
            return x < picture.width and y < picture.height and picture.pixel(x, y) == colour

        wait_until(shown, f"the colour {colour} at {x}, {y}", **options)
