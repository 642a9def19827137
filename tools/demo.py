"""Runs the sample package's setup in a scratch prefix, and shows what it installed. `./dev demo` builds it first."""

import json
import os
import shutil
import sys

from tools.browser import Browser
from tools.sample_page import CHOICE, SamplePage
from tools.wine import Prefix
from tools.wine.prefix import TIME_LIMIT
from tools.workbench.shell import CHECKOUT, say
from tools.workbench.tree import BuildTree

KEY = r"HKLM\SOFTWARE\KIV"


def click_through(prefix, screenshots):
    shutil.rmtree(screenshots, ignore_errors=True)
    screenshots.mkdir()
    page = SamplePage(prefix)

    def capture(name):
        page.window.save_screenshot(screenshots / name)
        say(f"{page.window.title}: {screenshots / name}")

    page.wait_for("choose", CHOICE)
    capture("1-choose.png")
    page.click("start")
    if page.wait_for_view("work", "done") == "work":
        capture("2-install.png")
    page.wait_for_view("done")
    capture("3-done.png")
    page.click("finish")


def query(prefix, key, *options):
    return prefix.builtin("reg", "query", rf"{KEY}\{key}", *options, "/reg:64")


def value_of(prefix, key, name):
    """Empty if there is none."""
    return query(prefix, key, "/v", name).text.partition("REG_SZ")[2].strip()


def show_product(prefix, name):
    """Whether it is installed."""
    folder, version = (value_of(prefix, rf"Products\{name}", value) for value in ("Dir", "Version"))
    files = sorted(prefix.path(folder).glob("*")) if folder else []
    installed = bool(version and files)
    say(f"{name} {version} is installed" if installed else f"{name} is not installed")
    for file in files:
        print(prefix.name(file))
    print(query(prefix, rf"Products\{name}").text if installed else "")
    return installed


def main():
    build = BuildTree.current()
    display = os.environ.get("DISPLAY")
    with Prefix(display=display or True) as prefix:
        browser = Browser(prefix, build)
        package = shutil.copytree(build.folder / "sample", prefix.drive_c / "Package")
        say("Starting kivsetupx.exe")
        setup = prefix.start(package / "kivsetupx.exe")
        if not display:
            click_through(prefix, build.folder / "demo")
        setup.wait(timeout=None if display else TIME_LIMIT).check()
        browser.wait_until_gone()

        products = json.loads((CHECKOUT / "sample/package.json").read_text())["products"]
        installed = [show_product(prefix, name) for name in products]
        say("The setup's own record")
        print(query(prefix, "Setup").text)
    return 0 if all(installed) else 1


if __name__ == "__main__":
    sys.exit(main())
