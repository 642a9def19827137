"""The cache outside the checkout. Every checkout of the machine shares it, so each entry is made once, under a lock."""

import contextlib
import fcntl
import hashlib
import os
import shutil
from pathlib import Path

CACHE = Path(os.environ.get("KIV_CACHE") or Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "kiv-setup")


@contextlib.contextmanager
def locked(name):
    CACHE.mkdir(parents=True, exist_ok=True)
    with open(CACHE / f"{name}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def entry(name, key, make):
    """The folder that make(folder) fills. It is made anew whenever the key changes."""
    folder = CACHE / f"{name}-{hashlib.sha256(repr(key).encode()).hexdigest()[:12]}"
    complete = folder / ".complete"
    if not complete.exists():
        with locked(name):
            if not complete.exists():
                shutil.rmtree(folder, ignore_errors=True)
                folder.mkdir()
                make(folder)
                complete.touch()
    return folder
