"""From the start of kivsetupx.exe until the sample's page is seen, beside the bare browser's screenshot of that page."""

import shutil
import time

from bench.support.measure import report
from tests.support.setup.machine import Machine
from tools.browser import Browser, screenshot_seconds
from tools.sample_page import SamplePage
from tools.wine import Prefix
from tools.workbench.shell import CHECKOUT
from tools.workbench.tree import BuildTree

ROUNDS = 3
TARGET = 5


def main():
    build = BuildTree.current()
    with Prefix(display=True) as prefix:
        Browser(prefix, build, debugged=True)
        machine = Machine(prefix)
        package = shutil.copytree(build.folder / "sample", prefix.drive_c / "Package")
        ours, bare = [], []
        for _ in range(ROUNDS):
            start = time.perf_counter()
            setup = prefix.start(package / "kivsetupx.exe")
            page = SamplePage(prefix)
            page.wait_for_view("choose")
            ours.append(time.perf_counter() - start)
            size = page.window.rectangle
            page.click("close")
            setup.wait().check()
            machine.wait_for_cleanup()
            bare.append(screenshot_seconds(CHECKOUT / "sample/page/setup_index.html", size.width, size.height))
        report("setup's start to its product list / bare screenshot", min(ours), min(bare), TARGET)


if __name__ == "__main__":
    main()
