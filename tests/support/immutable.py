"""A file that cannot be written, for tests of what happens then."""

import contextlib
import subprocess


@contextlib.contextmanager
def immutable(file):
    """A file that not even root may open for writing, as Windows treats a read-only file."""
    made = subprocess.run(["chattr", "+i", file], capture_output=True, text=True)
    assert made.returncode == 0, f"the tests need root on a file system that keeps the immutable flag: {made.stderr}"
    try:
        yield
    finally:
        subprocess.run(["chattr", "-i", file], check=True)
