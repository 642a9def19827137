"""Kills a program of a prefix right after its Nth file operation in some folders.

Every file operation of a prefix is done by its wineserver on the host. strace makes each rename, unlink and mkdir of
that server wait 40 ms once it is done; an inotify watch on the folders sees it in that time, and the victim, which
waits for the server's answer, is killed before it can ask for the next.
"""

import ctypes
import os
import select
import signal
import struct
import subprocess
import time

from tools.wine.prefix import TIME_LIMIT

CALLS = "rename,renameat,renameat2,mkdir,mkdirat,unlink,unlinkat,rmdir"
IN_MOVED_TO, IN_CREATE, IN_DELETE, IN_ISDIR = 0x80, 0x100, 0x200, 0x40000000
_EVENT = struct.Struct("iIII")


class Stopper:
    """Watches `folders` and those made in them, and kills the host process whose command line names `victim` at the
    `at`th rename into them or delete in them, as (path, kind), for which `counts(path)` holds."""

    def __init__(self, wine, folders, counts, victim, at):
        self.wine, self.counts, self.victim, self.at = wine, counts, victim, at
        self.seen = []
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._fd = self._libc.inotify_init1(os.O_NONBLOCK)
        self._watches = {}
        for folder in folders:
            folder.mkdir(parents=True, exist_ok=True)
            self._watch(folder)
        server = next(entry for entry in wine.processes() if b"wineserver" in (entry / "cmdline").read_bytes())
        self._strace = subprocess.Popen(
            ["strace", "-qq", "-p", server.name, "-e", f"trace={CALLS}", "-e", f"inject={CALLS}:delay_exit=40000",
             "-o", "/dev/null"], stderr=subprocess.PIPE)
        self.killed = False
        self._victim_id = None

    def _watch(self, folder):
        watch = self._libc.inotify_add_watch(self._fd, str(folder).encode(), IN_MOVED_TO | IN_CREATE | IN_DELETE)
        if watch >= 0:
            self._watches[watch] = folder

    def run(self, until):
        """Reads events until the victim is killed or `until()` holds."""
        deadline = time.monotonic() + TIME_LIMIT
        while not self.killed and not until() and time.monotonic() < deadline:
            # Looking the victim up takes longer than the server waits, so it is done before its operation comes.
            if self._victim_id is None:
                self._victim_id = self._find_victim()
            ready, _, _ = select.select([self._fd], [], [], 0.05)
            if ready:
                self._read()
        return self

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
        """The host process whose program, the first argument of its command line, is the victim."""
        for process in self.wine.processes():
            try:
                program = (process / "cmdline").read_bytes().split(b"\0")[0]
            except OSError:
                continue
            if program.replace(b"/", b"\\").endswith(b"\\" + self.victim.encode()):
                return int(process.name)
        return None

    def _kill(self):
        victim = self._victim_id or self._find_victim()
        if victim is not None:
            os.kill(victim, signal.SIGKILL)
            self.killed = True

    def drain(self):
        """Counts what happened after the kill, once the victim has ended: a victim that the kill did not reach in time
        went on."""
        while select.select([self._fd], [], [], 0)[0]:
            self._read()
        return self

    def close(self):
        self._strace.send_signal(signal.SIGINT)
        self._strace.wait()
        os.close(self._fd)
