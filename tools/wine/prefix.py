"""A scratch Wine prefix and the programs that run in it."""

import dataclasses
import itertools
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path, PureWindowsPath

from tools.wine import installation
from tools.workbench.cache import CACHE
from tools.workbench.shell import quietly

TIME_LIMIT = 180
# In a prefix's folder: keep the folder when the prefix closes.
KEEP = "keep"

# Cleans up once its input closes, which also happens when the owner of the prefix is killed.
JANITOR = """
exec 3<&0
(cat <&3; "$1" --kill; "$1" --wait; [ -z "$3" ] || kill "$3"; [ -e "$2/keep" ] || rm -rf "$2") &
"""


def windows_path(path):
    """How a Windows program names a file of the host."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def _command_of(process_folder):
    try:
        return (process_folder / "cmdline").read_bytes()
    except OSError:  # It has ended meanwhile.
        return b""


def host_processes(read):
    """(folder in the host's /proc, value) of each process for which read(folder) gives a true value.

    A process that starts another and then ends, as the setup's worker does with its clean-up copy, is found, or its
    successor is, while either lives: one born after a listing of /proc is only in the next, so /proc is listed again
    until a listing shows nobody who was not read. The kernel hands out ids in turn, so none comes back within a call.
    """
    read_already, found = set(), []
    while unread := [entry for entry in Path("/proc").iterdir()
                     if entry.name.isdigit() and entry.name not in read_already]:
        read_already.update(entry.name for entry in unread)
        found += [(entry, value) for entry in unread if (value := read(entry))]
    return found


def _environment_of(process_folder):
    try:
        return (process_folder / "environ").read_bytes().split(b"\0")
    except OSError:  # It has ended, or is not ours to read.
        return []


def wait_until(condition, what, timeout=TIME_LIMIT):
    """Returns the first true value of condition()."""
    deadline = time.monotonic() + timeout
    while not (value := condition()):
        if time.monotonic() > deadline:
            raise TimeoutError(f"waited {timeout} s for {what}")
        time.sleep(0.02)
    return value


@dataclasses.dataclass
class Result:
    code: int  # all 32 bits
    output: bytes
    errors: str

    @property
    def text(self):
        return self.output.decode("utf-8", "replace").replace("\r\n", "\n")

    def check(self):
        if self.code != 0:
            raise RuntimeError(f"exit code 0x{self.code:08X}\n{self.text}{self.errors}")
        return self


class Process:
    """A running Windows program. Its output goes to files, since a pipe would stay open as long as any child lives."""

    def __init__(self, command, files, **options):
        self._command = command
        self._status, self._output, self._errors = (files.with_suffix(kind) for kind in (".status", ".out", ".err"))
        self._status.touch()
        options["env"] = options["env"] | {"KIV_LAUNCH_STATUS": windows_path(self._status)}
        with open(self._output, "wb") as output, open(self._errors, "wb") as errors:
            self._host = subprocess.Popen([installation.programs() / "wine64", installation.launcher(), *command],
                                          **{"stdin": subprocess.DEVNULL, "stdout": output, "stderr": errors} | options)
        self.stdin, self.stdout = self._host.stdin, self._host.stdout

    def _reported(self):
        return [int(line) for line in self._status.read_text().split("\n")[:-1]]

    def _printed(self):
        return self.output.decode(errors="replace") + self._errors.read_text(errors="replace")

    @property
    def running(self):
        return self._host.poll() is None

    @property
    def id(self):
        """The Windows process id."""
        wait_until(lambda: self._reported() or not self.running, "the program to start")
        return self._reported()[0]

    @property
    def output(self):
        """What it has printed so far."""
        return self._output.read_bytes()

    def wait(self, timeout=TIME_LIMIT):
        try:
            self._host.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"{self._command[0]} did not end within {timeout} s\n{self._printed()}") from None
        if len(self._reported()) < 2:
            raise RuntimeError(f"{self._command[0]} gave no exit code\n{self._printed()}")
        return Result(self._reported()[1], self.output, self._errors.read_text(errors="replace"))


class Prefix:
    """A 64-bit Windows of one's own, for use in a `with`. Closing it ends every process in it and deletes it.

    display: False for none, True for an Xvfb of its own, or the name of an existing X display.
    kept: the folder of a prefix that was kept, to start it again; it is kept again.
    locale: the user's, such as pl_PL; by default English (United States).
    Files that came with the prefix are shared with all other prefixes: only ever write new ones.
    """

    def __init__(self, display=False, kept=None, locale=None):
        template = installation.template()
        (CACHE / "prefixes").mkdir(exist_ok=True)
        self.folder = Path(kept) if kept else Path(tempfile.mkdtemp(dir=CACHE / "prefixes"))
        self.root = self.folder / "prefix"
        self.drive_c = self.root / "drive_c"
        self.environment = installation.environment(self.root, locale)
        self._numbers = itertools.count()
        self._xvfb = self._start_xvfb() if display is True else None
        if isinstance(display, str):
            self.environment["DISPLAY"] = display
        self._janitor = subprocess.Popen(
            ["sh", "-c", JANITOR, "janitor", installation.programs() / "wineserver", self.folder,
             str(self._xvfb.pid) if self._xvfb else ""],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.environment,
            start_new_session=True)
        if not kept:
            quietly("cp", "-al", template, self.root)
            for hive in template.glob("*.reg"):
                (self.root / hive.name).unlink()
                shutil.copy(hive, self.root)
        self._boot()

    def keep(self):
        """Ends its programs on closing, as ever, but leaves the folder for Prefix(kept=folder)."""
        (self.folder / KEEP).touch()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        self._janitor.communicate()
        self._end_stragglers()
        if self._xvfb:
            self._xvfb.wait()

    def _end_stragglers(self):
        """Ends what the server's end left behind.

        A program that was still starting when the server went down (Wine's desktop, say) waits for ever, and keeps the
        output that it inherited, so that whoever reads that output waits for ever too.
        """
        for process in self.processes():
            try:
                os.kill(int(process.name), signal.SIGKILL)
            except ProcessLookupError:
                pass
        wait_until(lambda: not self.processes(), "the programs left in the prefix to end")

    def _start_xvfb(self):
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-noreset"],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        with xvfb.stdout:
            self.environment["DISPLAY"] = f":{int(xvfb.stdout.readline())}"
        return xvfb

    def _host_command(self, program, *arguments):
        # Wine's services inherit the output of the program that starts them, and keep it open.
        with open(self.folder / "services.log", "ab") as log:
            subprocess.run([installation.programs() / program, *arguments], stdin=subprocess.DEVNULL, stdout=log,
                           stderr=log, env=self.environment, timeout=TIME_LIMIT, check=True)

    def _boot(self):
        self._host_command("wineserver", "--persistent")
        self._host_command("wine64", "cmd", "/c", "exit")

    def path(self, windows_name):
        """The host's path of a file on drive C: or Z:, in the letter case given."""
        drive, *names = PureWindowsPath(windows_name).parts
        return {"C": self.drive_c, "Z": Path("/")}[drive[0].upper()].joinpath(*names)

    def name(self, path):
        """The Windows name of a file of the host: on C: if it lies in this prefix, else on Z:."""
        if Path(path).is_relative_to(self.drive_c):
            return str(PureWindowsPath("C:\\", Path(path).relative_to(self.drive_c)))
        return windows_path(path)

    def start(self, program, *arguments, env=None, **options):
        """Starts a program. Arguments that are Paths become Windows names; further options are those of Popen."""
        command = [self.name(word) if isinstance(word, Path) else str(word) for word in (program, *arguments)]
        files = self.folder / f"run{next(self._numbers)}"
        return Process(command, files, env=self.environment | (env or {}), **{"cwd": self.drive_c} | options)

    def run(self, program, *arguments, input=b"", timeout=TIME_LIMIT, **options):
        with tempfile.TemporaryFile() as source:
            source.write(input)
            source.seek(0)
            return self.start(program, *arguments, stdin=source, **options).wait(timeout)

    def builtin(self, program, *arguments):
        """Runs one of Wine's own 64-bit programs, such as reg or taskkill."""
        done = subprocess.run([installation.programs() / "wine64", program, *map(str, arguments)], env=self.environment,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=TIME_LIMIT)
        return Result(done.returncode, done.stdout, done.stderr.decode(errors="replace"))

    def kill(self, process_id):
        self.builtin("taskkill", "/f", "/pid", process_id).check()

    def processes(self, named=None):
        """The folders in the host's /proc of every process that runs with this prefix's environment, or of those whose
        command lines hold that text, such as a program's name. One that hands over to another is never missed with it.
        """
        belongs, name = f"WINEPREFIX={self.root}".encode(), named.encode() if named else b""
        # The command line is read with the environment: read after the last listing, a process that had ended by then
        # might hide a successor that no listing showed.
        return [entry for entry, _ in host_processes(
            lambda entry: belongs in _environment_of(entry) and name in _command_of(entry))]

    def power_cut(self):
        """Ends the server at once, as a power cut ends Windows: the registry's changes that it never wrote are lost,
        and so is each process. Then Windows starts again. The host keeps every file operation that the server did."""
        server = next(int(entry.name) for entry in self.processes()
                      if Path(_command_of(entry).split(b"\0")[0].decode()).name.startswith("wineserver"))
        os.kill(server, signal.SIGKILL)
        wait_until(lambda: not Path(f"/proc/{server}").exists(), "the server to end")
        self._boot()

    def reboot(self):
        """Ends every process and starts Windows again, which carries out the deletes that were left for a restart."""
        self._host_command("wineserver", "--kill")
        self._host_command("wineserver", "--wait")
        self._boot()
