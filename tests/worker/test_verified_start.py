"""A program runs as the very file that was checked, whatever a link or a folder on its way leads to meanwhile: the
worker that the engine starts, and the copy that the elevated worker leaves behind to clean up; and a module is loaded
from the file that was checked."""

import os
import shutil

import pytest

from tests.support.setup.open_hold import OpenHold
from tests.worker.engine_side import INVALID_DATA, WORKER, tamper, worker_log
from tests.worker.test_requests import ANOTHER_USER
from tools.wine.prefix import wait_until

RECORDER = "command_line_recorder.exe"
CLASS_ID = bytes([4, 3, 2, 1, 6, 5, 8, 7, *range(9, 17)])


def swap_link(link, signed, other):
    """Points the link elsewhere in one step, as another user does with a link of their own."""
    replacement = link.with_name(link.name + ".new")
    replacement.symlink_to(other)
    os.lchown(replacement, ANOTHER_USER, ANOTHER_USER)
    os.rename(replacement, link)


def swap_folder(link, signed, other):
    """Puts another folder in the place of one that holds an open file, which only a Unix host allows."""
    os.rename(signed, signed.with_name(signed.name + ".aside"))
    os.rename(other, signed)


def traces(folder):
    """What a recorder wrote beside itself as soon as it ran, wherever it lay."""
    return sorted(path.relative_to(folder).as_posix() for path in folder.rglob("*.exe.*"))


def plant(build, folder, program, signed_files):
    """A folder with the signed program, another with an unsigned one of its name, and a link to the first."""
    signed, other, link = folder / "signed", folder / "other", folder / "link"
    signed.mkdir()
    for file in signed_files:
        shutil.copy(file, signed)
    other.mkdir()
    shutil.copy(build.tests / RECORDER, other / program)
    tamper(other / program)
    link.symlink_to(signed)
    os.lchown(link, ANOTHER_USER, ANOTHER_USER)
    return signed, other, link


# The held file's own path leads past the link, which may lead anywhere by now. Windows renames no folder above an
# open file; where that is allowed, the process is ended before it runs.
SWAPS = [("the link", swap_link, True), ("the folder", swap_folder, False)]


@pytest.mark.parametrize("moment, swap, runs", SWAPS)
def test_a_worker_swapped_after_its_check_never_runs(wine, build, idle_engine, folder, moment, swap, runs):
    signed, other, link = plant(build, folder, WORKER, [build.bin / WORKER, build.bin / "kivfmwbasex.dll"])
    with OpenHold(wine, link / WORKER, lambda: swap(link, signed, other)) as hold:
        code = idle_engine("start", link)
    assert hold.acted
    assert code == (0 if runs else INVALID_DATA), hex(code)
    assert traces(folder) == []
    if runs:
        assert idle_engine.stop_worker() == 0


@pytest.mark.parametrize("moment, swap, runs", SWAPS)
def test_a_clean_up_copy_swapped_after_its_check_never_runs(wine, build, engine, folder, moment, swap, runs):
    signed, other, link = plant(build, folder, RECORDER, [build.tests / RECORDER])
    assert engine.arm_cleanup(link / RECORDER, 22) == 0
    with OpenHold(wine, link / RECORDER, lambda: swap(link, signed, other)) as hold:
        assert engine.stop_worker() == 0
    assert hold.acted
    if runs:
        # The options go under a name of their own first, and are renamed once they are written.
        wait_until(lambda: (signed / f"{RECORDER}.options").exists(), "the signed copy to run")
        assert traces(folder) == [f"signed/{RECORDER}.folder", f"signed/{RECORDER}.options"]
    else:
        assert f"{INVALID_DATA:#x}" in worker_log(wine, build).lower()
        assert traces(folder) == []


def test_a_module_is_loaded_from_the_checked_file_past_a_link_pointed_elsewhere(wine, build, engine, folder):
    """A library runs as it is loaded, so there is no later look: only its own path keeps the link out of the way."""
    signed, other, link = folder / "signed", folder / "other", folder / "link"
    signed.mkdir()
    shutil.copy(build.tests / "hosted_module.dll", signed)
    other.mkdir()
    shutil.copy(build.tests / "hosted_module_unsigned.dll", other / "hosted_module.dll")
    link.symlink_to(signed)
    os.lchown(link, ANOTHER_USER, ANOTHER_USER)
    with OpenHold(wine, link / "hosted_module.dll", lambda: swap_link(link, signed, other)) as hold:
        assert engine("describe", "hosted", link, CLASS_ID, "hosted_module") == 0
        assert engine.send("hosted", 7)[0] == 8
    assert hold.acted
    assert engine.stop_worker() == 0
    # Each module leaves this beside itself as it is finished.
    assert (signed / "finished").exists() and not (other / "finished").exists()
