"""libcef.dll: the time to the first paint beside the bare browser's, a call from the page, and the cost of idling."""

import os
import subprocess
import time
from pathlib import Path

from bench.support.measure import report
from tests.cef.host import Host
from tests.support.timing import seconds
from tools.browser import Browser, screenshot_seconds
from tools.desktop import Desktop
from tools.wine import Prefix
from tools.workbench.tree import BuildTree

COLOUR = (20, 90, 160)
PAGE = f"""<!doctype html><title>Bench</title>
<body style="background: rgb{COLOUR}; color: white; font: 16px sans-serif">
<h1>Kiv Setup</h1>{"<p>Some text to lay out and to draw.</p>" * 6}<button>Install</button>"""
ROUNDS = 3
IDLE_SECONDS = 5
CALLS = 200


def processor_seconds(site):
    """Of the whole host process, whose own threads only wait."""
    numbers = subprocess.check_output(["pgrep", "-f", f"cef_host_probe.exe.*{site.name}"], text=True).split()
    counters = (Path(f"/proc/{number}/stat").read_text().rpartition(")")[2].split() for number in numbers)
    return sum(int(fields[11]) + int(fields[12]) for fields in counters) / os.sysconf("SC_CLK_TCK")


def main():
    build = BuildTree.current()
    with Prefix(display=True) as prefix:
        Browser(prefix, build)
        desktop = Desktop(prefix)
        site = prefix.drive_c / f"site{os.getpid()}"
        site.mkdir()
        ours, bare = [], []
        for _ in range(ROUNDS):
            start = time.perf_counter()
            with Host(prefix, build, site) as host:
                host.open(PAGE)
                desktop.wait_for_window("Bench").wait_for_pixel(590, 390, COLOUR)
                ours.append(time.perf_counter() - start)
            bare.append(screenshot_seconds(site / "index.html", 600, 400))
        report("host's start to first paint / bare browser's screenshot", min(ours), min(bare), 3)

        with Host(prefix, build, site) as host:
            page = host.open(PAGE)
            calls = seconds(lambda: page.run(f"for (let i = 0; i < {CALLS}; ++i) probe.Echo(i)"))
            print(f"{'one call of a native function':<56} {calls / CALLS * 1000:9.1f} ms")
            # Wine polls while the pointer is over a window that waits for it to leave.
            desktop.wait_for_window("Bench").hover(700, 500)
            time.sleep(2)
            before = processor_seconds(site)
            time.sleep(IDLE_SECONDS)
            report("processor time of an idle host / time passed", processor_seconds(site) - before, IDLE_SECONDS, 0)


if __name__ == "__main__":
    main()
