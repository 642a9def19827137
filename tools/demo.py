"""Runs the sample package's setup in a scratch prefix, and shows what it installed. `./dev demo` builds it first.

With --keep the prefix stays, and `./dev demo --installed OPTION...` then runs the setup that it installed, with that
command line: /update, or /repair=all. When the setup fails, the prefix stays too, with its logs. The demo waits for
every process of the setup, a setup that it started anew included, and says what they updated. It waits as long as the
setup's log grows, as it does once a minute while a product runs, and shows those lines. The setup's exit code, all 32
bits of it, is written to exit_code in the folder; the demo's own is 1 when the setup failed. One demo at a time may
use a folder.
"""

import argparse
import contextlib
import fcntl
import json
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

from tools import logs
from tools.browser import Browser
from tools.sample_page import SamplePage
from tools.setup_package import SETUP, SetupPackage
from tools.wine import Prefix, wait_until
from tools.wine.prefix import KEEP, TIME_LIMIT
from tools.workbench.cache import CACHE
from tools.workbench.shell import say
from tools.workbench.tree import BuildTree

KEY = r"HKLM\SOFTWARE\KIV"
FAILING = ("ERROR", "FATAL")
# The record of what is installed, with the build of each component.
RECORD = r"C:\ProgramData\Kiv\Setup\package_bck.cfg"
# The setup's programs, all of whose processes the demo waits for: the bootstrap, any copy of it, and the worker.
PROGRAMS = ("kivsetupx.exe", "kivsetupwrkx.exe")
BROWSER_LOG = "chromium_dbg.log"
PAGE_ERROR = "Error in the page"
# How long a setup that failed may take to end, as after the dump of a crash.
ENDING_TIME = 60
# The crash handler's line names the module in which the fault lies and the folder of the report, last.
CRASH_LOGGER = ".CRASH"
CRASH_VALUES = re.compile(r"'STR:([^']*)'")
LOCALE = re.compile(r"[a-z]{2,3}_[A-Z]{2}(@[a-z]+)?")
# How long the demo waits while the setup's log stays as it is. A product that runs is logged once a minute.
PATIENCE = TIME_LIMIT
# How often it reads the log meanwhile, in seconds.
LOOK_INTERVAL = 1
LOG = "setup.log"
STILL_RUNNING = "'STR:still running'"
EXIT_CODE = "exit_code"
LOCK = ".demo.lock"
# The setup's Version in its record: four numbers of 16 bits, the first in the highest bits.
VERSION_VALUE = re.compile(r"(^\s*Version\s+REG_SZ\s+)(\d+)$", re.MULTILINE)


class SetupEnded(Exception):
    """The setup ended, or showed its error box, before the page got to its end."""


class Watch:
    """The setup and a probe that waits for its error box, which it reads and closes."""

    def __init__(self, prefix, build, program, arguments):
        self._prefix = prefix
        # A kept prefix's logs hold the earlier runs too.
        self.lines_before = {name: len(logs.read_lines(file)) for name, file in logs.files_in(prefix).items()}
        self._box = prefix.start(build.tests / "message_box_probe.exe")
        self.setup = prefix.start(program, *arguments)

    @property
    def box(self):
        """The text of the error box, once the setup has shown one."""
        return None if self._box.running else self._box.output.decode(errors="replace")

    def ended(self):
        """Once it has shown its box, or once the setup that was started and every one that it started have ended."""
        return self.box is not None or not (self.setup.running or any(map(self._prefix.processes, PROGRAMS)))

    def check(self):
        if self.ended():
            raise SetupEnded()

    def new_lines(self, name):
        """What this run wrote to a log file."""
        file = logs.files_in(self._prefix).get(name)
        return logs.read_lines(file)[self.lines_before.get(name, 0):] if file else []


def wait_while_working(watch, build, attempt, what):
    """Gives what attempt(timeout) gives, which raises TimeoutError while it waits in vain. The setup may take as long as
    it likes while its log grows; the lines that say that a product still runs are shown."""
    keys = logs.keys_of(build)
    seen, quiet_since = len(watch.new_lines(LOG)), time.monotonic()
    while True:
        with contextlib.suppress(TimeoutError):
            return attempt(LOOK_INTERVAL)
        lines = watch.new_lines(LOG)
        for record in filter(None, (logs.parse_line(line, keys) for line in lines[seen:])):
            if STILL_RUNNING in record.message:
                say(f"The setup works: {record}")
        if len(lines) > seen:
            seen, quiet_since = len(lines), time.monotonic()
        elif time.monotonic() - quiet_since > PATIENCE:
            raise TimeoutError(f"waited {PATIENCE} s for {what}, and the setup logged nothing meanwhile")


def click_through(prefix, build, screenshots, watch):
    """Returns at once if the setup ends or fails without a page, as /update does.

    Each screenshot is a picture of the window in which it showed the view that names it.
    """
    page = SamplePage(prefix, watch.check)

    def capture(view, name):
        picture, heading = page.picture_of(view)
        picture.save(screenshots / name)
        say(f'{view}, "{heading}": {screenshots / name}')

    if page.wait_for_view("choose", "work", "done") == "choose":
        capture("choose", "1-choose.png")
        page.click("start")
    if page.wait_for_view("work", "done") == "work":
        capture("work", "2-work.png")
    wait_while_working(watch, build, lambda timeout: page.wait_for_view("done", timeout=timeout), "the view done")
    capture("done", "3-done.png")
    page.click("finish")


def installed_builds(prefix):
    """The build of each component of each product, the setup's own included, as the installation records them."""
    record = prefix.path(RECORD)
    if not record.is_file():
        return {}
    products = json.loads(record.read_text())["products"]
    return {product["name"]: {component["comp_id"]: component["build_number"] for component in product["components"]}
            for product in products}


def say_what_changed(before, after):
    changes = [f"{product} {component} from build {before.get(product, {}).get(component, 0)} to {build}"
               for product, components in after.items() for component, build in components.items()
               if before.get(product, {}).get(component) != build]
    changes += [f"{product} {component} removed" for product, components in before.items()
                for component in components if component not in after.get(product, {})]
    say(f"Updated: {', '.join(changes)}" if changes else "No component changed its build")


def report_page_errors(watch):
    errors = [line for line in watch.new_lines(BROWSER_LOG) if PAGE_ERROR in line]
    if errors:
        say(f"The page's errors, from {BROWSER_LOG}:")
        print("\n".join(errors))


def query(prefix, key, *options):
    return prefix.builtin("reg", "query", rf"{KEY}\{key}", *options, "/reg:64")


def value_of(prefix, key, name):
    """Empty if there is none."""
    return query(prefix, key, "/v", name).text.partition("REG_SZ")[2].strip()


def show_product(prefix, name, builds):
    """What the setup's record says of it, and the files and values of the sample's module, where it wrote those."""
    if not builds:
        say(f"{name} is not installed")
        return
    folder, version = (value_of(prefix, rf"Products\{name}", value) for value in ("Dir", "Version"))
    components = ", ".join(f"{component} build {build}" for component, build in builds.items())
    say(f"{name} {version} is installed: {components}" if version else f"{name} is installed: {components}")
    for file in sorted(prefix.path(folder).glob("*")) if folder else []:
        print(prefix.name(file))
    if version:
        print(query(prefix, rf"Products\{name}").text)


def readable_version(record):
    def parts(match):
        number = int(match[2])
        return f"{match[1]}{number} ({'.'.join(str(number >> shift & 0xFFFF) for shift in (48, 32, 16, 0))})"

    return VERSION_VALUE.sub(parts, record)


def show_setup(prefix):
    record = query(prefix, "Setup")
    if record.code != 0:
        say("No setup is installed")
        return
    say("The setup's own record")
    print(readable_version(record.text))


def keep_exit_code(folder, watch):
    """For a script, which learns from the demo's own exit code only whether the setup failed. A setup that still
    runs has none yet, and the file of an earlier demo is gone since this one began."""
    if not watch.setup.running:
        (folder / EXIT_CODE).write_text(f"0x{watch.setup.wait().code:08X}\n")


def hold(folder):
    """The open lock of the folder, or None while another demo holds it: it would replace the kept prefix of this one,
    or run a setup in it beside this one's."""
    folder.mkdir(parents=True, exist_ok=True)
    lock = open(folder / LOCK, "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        lock.close()
        return None
    return lock


def report_failure(prefix, build, watch):
    """What the setup showed, and the lines of its logs that tell why."""
    if watch.box is not None:
        say(f'The setup showed the box "{watch.box}"')
    try:
        # A setup whose page or window went away ends soon after, once a crash has been dumped.
        wait_until(lambda: not watch.setup.running, "the setup to end", timeout=ENDING_TIME)
    except TimeoutError:
        say("The setup still runs")
    if not watch.setup.running:
        say(f"The setup ended with the exit code 0x{watch.setup.wait().code:08X}")
    keys = logs.keys_of(build)
    for name, file in logs.files_in(prefix).items():
        records = [record for record in map(lambda line: logs.parse_line(line, keys), watch.new_lines(name)) if record]
        failing = [str(record) for record in records if record.severity in FAILING]
        if failing:
            say(f"The failures in {name}, which python3 -m tools.logs {file} shows whole:")
            print("\n".join(failing))
        for crash in (record for record in records if record.logger.endswith(CRASH_LOGGER)):
            *_, module, folder = CRASH_VALUES.findall(crash.message)
            say(f"The setup crashed in {module}; the dump and its report are in {folder}")


def forget(kept):
    """Deletes the prefix that an earlier demo kept."""
    if kept.is_symlink():
        target = kept.resolve()
        kept.unlink()
        if target.parent == CACHE / "prefixes":
            shutil.rmtree(target, ignore_errors=True)


def keep(prefix, kept):
    prefix.keep()
    if kept.resolve() != prefix.folder:
        kept.parent.mkdir(parents=True, exist_ok=True)
        kept.unlink(missing_ok=True)
        kept.symlink_to(prefix.folder)
    say(f"The prefix is kept in {kept} ({prefix.folder}); its drive C: is {prefix.drive_c}")


def parse_arguments():
    parser = argparse.ArgumentParser(prog="./dev demo", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--keep", action="store_true", help="keep the prefix, for --installed")
    parser.add_argument("--package", type=Path, help="the package to install, by default build/sample")
    parser.add_argument("--folder", type=Path, help="for the screenshots and the kept prefix, by default build/demo")
    parser.add_argument("--locale", help="the user's, such as pl_PL or cs_CZ, whose language the page may start in; by "
                                         "default English (United States)")
    parser.add_argument("--installed", action="store_true",
                        help="run the installed kivsetupx.exe of the kept prefix with the OPTIONs")
    parser.add_argument("setup_options", nargs="*", metavar="OPTION", help="for --installed: such as /update")
    # The setup's options begin with "/", so the demo's own may stand before them or after them.
    options = parser.parse_intermixed_args()

    def refuse(message):
        parser.exit(2, f"{parser.prog}: {message}\n")

    if options.setup_options and not options.installed:
        refuse(f"{' '.join(options.setup_options)}: the setup's options go with --installed")
    if options.locale and not LOCALE.fullmatch(options.locale):
        refuse(f"--locale {options.locale} is no locale: write a language and a country as pl_PL does")
    if options.package and not (options.package / "kivsetupx.exe").is_file():
        refuse(f"--package {options.package} is no package: it has no kivsetupx.exe")
    options.installed = options.setup_options if options.installed else None
    return options


def main():
    options = parse_arguments()
    build = BuildTree.current()
    display = os.environ.get("DISPLAY")
    screenshots = options.folder or build.folder / "demo"
    kept = screenshots / "prefix"
    lock = hold(screenshots)
    if lock is None:
        return f"Another demo runs with the folder {screenshots}: wait for its end, or give this one another --folder."
    # A script must not take an earlier run's code for this one's, however this one ends.
    (screenshots / EXIT_CODE).unlink(missing_ok=True)
    if options.installed is not None:
        if not kept.is_symlink():
            return "No prefix was kept: run ./dev demo --keep first."
        if not (kept.resolve() / KEEP).is_file():
            return f"The kept prefix {kept.resolve()} is gone: run ./dev demo --keep again."
        prefix = Prefix(display=display or True, kept=kept.resolve(), locale=options.locale)
    else:
        forget(kept)
        prefix = Prefix(display=display or True, locale=options.locale)
    with prefix:
        browser = Browser(prefix, build, debugged=True)
        package = prefix.drive_c / "Package"
        if options.installed is None:
            shutil.copytree(options.package or build.folder / "sample", package)
            program, arguments = package / "kivsetupx.exe", []
        else:
            program = prefix.path(value_of(prefix, "Setup", "Setup_exe_path"))
            program, arguments = (program if program.suffix else program / "kivsetupx.exe"), options.installed
        screenshots.mkdir(parents=True, exist_ok=True)
        for picture in screenshots.glob("*.png"):
            picture.unlink()
        builds_before = installed_builds(prefix)
        say(f"Starting {prefix.name(program)} {' '.join(arguments)}")
        watch, failure = Watch(prefix, build, program, arguments), None
        try:
            if not display:
                click_through(prefix, build, screenshots, watch)
            if display:
                wait_until(watch.ended, "the setup to end", timeout=float("inf"))
            else:
                wait_while_working(watch, build, lambda timeout: wait_until(watch.ended, "the setup to end", timeout),
                                   "the setup to end")
        except SetupEnded:
            pass
        except subprocess.CalledProcessError:
            # The window was there at one look and gone at the next: its setup ends, or has crashed.
            failure = "the setup's window is gone"
        except (RuntimeError, TimeoutError) as error:
            failure = str(error)
        report_page_errors(watch)
        if failure or watch.box is not None or not watch.ended() or watch.setup.wait().code != 0:
            if failure:
                say(f"The demo stopped: {failure}")
            report_failure(prefix, build, watch)
            keep_exit_code(screenshots, watch)
            keep(prefix, kept)
            return 1
        keep_exit_code(screenshots, watch)
        browser.wait_until_gone()

        builds = installed_builds(prefix)
        if options.installed is not None:
            say_what_changed(builds_before, builds)
        for name in SetupPackage(package).products:
            if name != SETUP:
                show_product(prefix, name, builds.get(name))
        show_setup(prefix)
        if options.keep or options.installed is not None:
            keep(prefix, kept)
    return 0


if __name__ == "__main__":
    sys.exit(main())
