"""Servers for the hosts that a build has compiled in. All the tests of a build tree share those ports."""

import contextlib
import fcntl

from tests.support.http_server import HttpServer


def port_of(build, setting):
    return int(build.settings[setting].rpartition(":")[2])


@contextlib.contextmanager
def turn_at(build, setting):
    """Until the end of the `with`, no other test listens on that host's port. Their setups may still call it."""
    with open(build.folder / f"{setting}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


@contextlib.contextmanager
def serving(build, setting):
    with turn_at(build, setting), HttpServer(port_of(build, setting)) as server:
        yield server
