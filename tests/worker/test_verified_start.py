"""The worker runs as the very file that was checked, whatever a link or a folder on its way leads to meanwhile."""

import os
import shutil

import pytest

from tests.support.setup.open_hold import OpenHold
from tests.worker.engine_side import INVALID_DATA, WORKER, tamper

RECORDER = "command_line_recorder.exe"


def swap_link(link, target):
    """Points the link elsewhere in one step, as another user may do with a link of their own."""
    replacement = link.with_name(link.name + ".new")
    replacement.symlink_to(target)
    os.rename(replacement, link)


def swap_folder(folder, other):
    """Puts another folder in the place of one that holds an open file, which only a Unix host allows."""
    os.rename(folder, folder.with_name(folder.name + ".aside"))
    os.rename(other, folder)


@pytest.mark.parametrize("moment, swap, result", [
    # The held file's own path leads past the link, which may lead anywhere by now.
    ("the link", lambda link, signed, other: swap_link(link, other), 0),
    # Windows renames no folder above an open file; where that is allowed the process is ended before it runs.
    ("the folder", lambda link, signed, other: swap_folder(signed, other), INVALID_DATA),
])
def test_a_worker_swapped_after_its_check_never_runs(wine, build, idle_engine, folder, moment, swap, result):
    signed, other, link = folder / "signed", folder / "other", folder / "link"
    signed.mkdir()
    shutil.copy(build.bin / WORKER, signed)
    shutil.copy(build.bin / "kivfmwbasex.dll", signed)
    other.mkdir()
    shutil.copy(build.tests / RECORDER, other / WORKER)
    tamper(other / WORKER)
    link.symlink_to(signed)

    with OpenHold(wine, link / WORKER, lambda: swap(link, signed, other)) as hold:
        code = idle_engine("start", link)
    assert hold.acted
    assert code == result, hex(code)
    # The recorder writes beside itself as soon as it runs.
    assert [path.name for path in folder.rglob(WORKER + ".*")] == []
    if result == 0:
        assert idle_engine.stop_worker() == 0
