"""What a program of a prefix flushes to the disk.

Wine flushes a file with an fsync of the host's file in the process that asks, so strace of the program's host process
sees each flush with the path of the file. The process must not be the one that loads a product's module: the prefix's
wineserver refuses to read a traced process's memory. Only what comes after the trace has begun is seen, so the process
should run already and wait for what it is asked.
"""

import contextlib
import re
import signal
import subprocess
import tempfile
from pathlib import Path


def host_process(wine, program):
    """The id of the host process whose program, the first argument of its command line, is `program`."""
    return next(int(entry.name) for entry in wine.processes(named=program)
                if (entry / "cmdline").read_bytes().split(b"\0")[0].replace(b"/", b"\\").endswith(program.encode()))


class Flushes:
    """Traces the flushes of a host process and its threads from now on, until `folders` is asked for."""

    def __init__(self, process_id):
        self._output = tempfile.NamedTemporaryFile("r")
        self._strace = subprocess.Popen(["strace", "-f", "-y", "-e", "trace=fsync,fdatasync", "-o", self._output.name,
                                         "-p", str(process_id)], stderr=subprocess.PIPE, text=True)
        assert "attached" in self._strace.stderr.readline()

    def paths(self):
        """The host path of each file or folder that was flushed, in their order."""
        self._strace.send_signal(signal.SIGINT)
        self._strace.wait()
        with self._output:
            # A call that another thread's interrupts shows as unfinished, and its result on a line of its own.
            calls = re.findall(r"f(?:data)?sync\(\d+<([^>]+)>", self._output.read())
        return [Path(path) for path in calls]


@contextlib.contextmanager
def flushed_paths(wine, program, of=lambda path: path):
    """Yields a list that holds, once the block has ended, what `program` flushed meanwhile: files and folders, or
    what `of` makes of each."""
    flushes = Flushes(host_process(wine, program))
    paths = []
    try:
        yield paths
    finally:
        paths += map(of, flushes.paths())


def flushed_folders(wine, program):
    """The same with the folders of the files that `program` flushed."""
    return flushed_paths(wine, program, of=lambda path: path.parent)
