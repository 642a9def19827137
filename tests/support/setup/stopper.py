"""Kills a program of a prefix right after its Nth file operation in some folders.

Every file operation of a prefix is done by its wineserver on the host. strace stops that server with SIGSTOP once
each rename, unlink and mkdir is done, and says so; the inotify events of the operation are queued by then, so they are
read and counted while the server is held, the victim is killed if this was the Nth, and only then is the server let go
on. The victim, which waits for the server's answer, cannot go past the operation before the kill, however busy the
machine is.
"""

import ctypes
import os
import select
import signal
import struct
import subprocess
import threading
import time
from pathlib import Path

from tools.wine.prefix import TIME_LIMIT

CALLS = "rename,renameat,renameat2,mkdir,mkdirat,unlink,unlinkat,rmdir"
IN_MOVED_TO, IN_CREATE, IN_DELETE, IN_ISDIR = 0x80, 0x100, 0x200, 0x40000000
_EVENT = struct.Struct("iIII")
# What strace prints once the server has stopped at an injected SIGSTOP.
_HELD = b"--- stopped by SIGSTOP ---"


class Stopper:
    """Watches `folders` and those made in them, and kills the host process whose command line names `victim` at the
    `at`th rename into them or delete in them, as (path, kind), for which `counts(path)` holds."""

    def __init__(self, wine, folders, counts, victim, at):
        self.wine, self.counts, self.victim, self.at = wine, counts, victim, at
        self.seen = []
        self.killed = False
        self._victim_id = None
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._fd = self._libc.inotify_init1(os.O_NONBLOCK)
        self._watches = {}
        for folder in folders:
            folder.mkdir(parents=True, exist_ok=True)
            self._watch(folder)
        self._server, self._strace = hold_server(wine, CALLS)
        self._ended = threading.Event()
        self._server_thread = threading.Thread(target=self._serve, daemon=True)
        self._server_thread.start()

    def _watch(self, folder):
        watch = self._libc.inotify_add_watch(self._fd, str(folder).encode(), IN_MOVED_TO | IN_CREATE | IN_DELETE)
        if watch >= 0:
            self._watches[watch] = folder

    def run(self, until):
        """Waits until the victim is killed or `until()` holds, then lets the server go on unheld."""
        deadline = time.monotonic() + TIME_LIMIT
        while not self._ended.wait(0.05) and not until() and time.monotonic() < deadline:
            pass
        self._release()
        return self

    def _serve(self):
        """Counts each operation while the server is held at it, from the start, as any program may start one."""
        output = b""
        while not self._ended.is_set():
            # Looking the victim up while the server is held would hold every program of the prefix longer.
            if self._victim_id is None:
                self._victim_id = self._find_victim()
            if not select.select([self._strace.stdout], [], [], 0.05)[0]:
                continue
            data = os.read(self._strace.stdout.fileno(), 65536)
            if not data:
                break
            *lines, output = (output + data).split(b"\n")
            for line in lines:
                if line.startswith(_HELD):
                    # The operation is done and its events are queued: count them before the server answers.
                    self.drain()
                    os.kill(self._server, signal.SIGCONT)
                    if self.killed:
                        self._ended.set()
                        break

    def _read(self):
        data = os.read(self._fd, 65536)
        offset = 0
        while offset < len(data):
            watch, mask, _, length = _EVENT.unpack_from(data, offset)
            name = data[offset + _EVENT.size:offset + _EVENT.size + length].rstrip(b"\0").decode()
            offset += _EVENT.size + length
            folder = self._watches.get(watch)
            if folder is None:
                continue
            if mask & IN_CREATE and mask & IN_ISDIR:
                self._watch(folder / name)
                # What was renamed into it before the watch began counts too.
                for entry in sorted((folder / name).iterdir()):
                    self._count(entry, "moved")
            elif mask & IN_MOVED_TO or (mask & IN_DELETE and not mask & IN_ISDIR):
                self._count(folder / name, "moved" if mask & IN_MOVED_TO else "deleted")

    def _count(self, path, kind):
        if (path, kind) in self.seen or not self.counts(path):
            return
        self.seen.append((path, kind))
        if len(self.seen) == self.at and not self.killed:
            self._kill()

    def _find_victim(self):
        """The host process whose program is the victim."""
        for process in self.wine.processes():
            if _program_of(process).replace(b"/", b"\\").endswith(b"\\" + self.victim.encode()):
                return int(process.name)
        return None

    def _kill(self):
        victim = self._victim_id or self._find_victim()
        if victim is not None:
            os.kill(victim, signal.SIGKILL)
            self.killed = True

    def _release(self):
        """Ends strace, and lets go the server that it may have stopped at an operation after the last one read."""
        self._ended.set()
        self._server_thread.join()
        if self._strace.poll() is None:
            let_go(self._server, self._strace)

    def drain(self):
        """Counts what happened since the last read: once the victim has ended, what others did after the kill."""
        while select.select([self._fd], [], [], 0)[0]:
            self._read()
        return self

    def close(self):
        self._release()
        os.close(self._fd)


def hold_server(wine, calls, *options):
    """The prefix's wineserver and an strace that stops it with SIGSTOP after each of `calls` and prints them."""
    # By its program: the prefix's janitor, a shell, names the server in its command line too.
    server = next(int(entry.name) for entry in wine.processes()
                  if Path(_program_of(entry).decode()).name.startswith("wineserver"))
    strace = subprocess.Popen(
        ["strace", "-p", str(server), *options, "-e", f"trace={calls}", "-e", f"inject={calls}:signal=SIGSTOP",
         "-e", "signal=SIGSTOP", "-o", "/dev/stdout"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # An operation before strace has attached would go by unheld.
    attached = b""
    while b"attached" not in attached:
        line = strace.stderr.readline()
        assert line, attached
        attached += line
    return server, strace


def let_go(server, strace):
    """Ends strace, and lets go the server that it may have stopped at an operation after the last one read."""
    strace.send_signal(signal.SIGINT)
    strace.communicate()
    try:
        os.kill(server, signal.SIGCONT)
    except ProcessLookupError:
        pass


def _program_of(process):
    """The first argument of a host process's command line."""
    try:
        return (process / "cmdline").read_bytes().split(b"\0")[0]
    except OSError:
        return b""
