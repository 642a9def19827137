"""Changes the files of a prefix right after its wineserver has opened one of them, before any program goes on.

Every open of a prefix is done by its wineserver on the host. strace stops that server with SIGSTOP after each open and
each look at an open file, and prints what it did. The server names the file that it opened (resolving the links on
the way) before it first looks at it, so the open is complete at that look: after the first open of the watched file
`act` runs there, while the server is held, and only then is the server let go on. The program that opened the file,
which waits for the server's answer, cannot take a step before the change, however busy the machine is.
"""

import os
import signal
import threading

from tests.support.setup.stopper import hold_server, let_go

CALLS = "open,openat,fstat,newfstatat,statx"
_LOOKS = (b"fstat(", b"newfstatat(", b"statx(")
_HELD = b"--- stopped by SIGSTOP ---"


class OpenHold:
    """For use in a `with` around what opens `path`, a file of drive C: as the host names it, by whatever way the
    prefix reaches the drive; with `by_name`, any open of a file of its name, as the server opens one through a
    folder's handle by its name alone (as "./NAME"). `acted` tells whether `act` ran."""

    def __init__(self, wine, path, act, by_name=False):
        own = path.name if by_name else str(path.relative_to(wine.drive_c))
        self.name, self.act, self.acted = ("/" + own).encode() + b'"', act, False
        self._opened = False
        self._server, self._strace = hold_server(wine, CALLS, "-s", "4096")
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        # Its reader ends with strace's output.
        self._strace.send_signal(signal.SIGINT)
        self._thread.join()
        let_go(self._server, self._strace)

    def _serve(self):
        for line in self._strace.stdout:
            if not self._opened and self.name in line and b"= -1" not in line:
                self._opened = True
            elif self._opened and not self.acted and line.startswith(_LOOKS):
                self.act()
                self.acted = True
            if line.startswith(_HELD):
                os.kill(self._server, signal.SIGCONT)
