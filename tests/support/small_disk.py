"""A disk of a few mebibytes, for tests of what happens when it cannot take what is written to it."""

import contextlib
import subprocess


@contextlib.contextmanager
def small_disk(folder, size):
    """Mounts a file system of `size` bytes at `folder`, which must exist, and takes it away again."""
    made = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "kiv-small-disk", folder], capture_output=True,
                          text=True)
    assert made.returncode == 0, f"the tests need root, with the right to mount a tmpfs: {made.stderr}"
    try:
        yield folder
    finally:
        subprocess.run(["umount", folder], check=True)
