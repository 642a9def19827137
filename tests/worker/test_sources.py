"""The source of a copy, as a repair takes the installed copy from the backup below the shared data folder."""

import os
import shutil

import pytest

from tests.worker.test_requests import ANOTHER_USER, NOT_SUPPORTED, files_in, make

OVERWRITE = 1
BACKUP = {"Setup/notes/welcome.txt": b"backed up"}


@pytest.fixture
def kiv(wine):
    r"""C:\ProgramData\Kiv with a backup in it: the user's own, as Wine shows what this prefix makes."""
    top = wine.drive_c / "ProgramData/Kiv"
    shutil.rmtree(top, ignore_errors=True)
    make(top, BACKUP)
    yield top
    if top.is_symlink():
        top.unlink()
    shutil.rmtree(top, ignore_errors=True)


@pytest.mark.parametrize("kind", ["Kiv of another user", "notes of another user", "notes open to everyone",
                                  "a file of another user", "Kiv a link"])
def test_a_backup_that_others_may_change_is_not_copied(engine, folder, kiv, kind):
    source = kiv / "Setup/notes/welcome.txt"
    if kind == "Kiv a link":
        moved = kiv.rename(folder / "elsewhere")
        kiv.symlink_to(moved)
    elif kind == "notes open to everyone":
        source.parent.chmod(0o777)  # Wine grants Everyone the right to write.
    else:
        owned = {"Kiv": kiv, "notes": source.parent, "a file": source}[kind.split(" of ")[0]]
        os.chown(owned, ANOTHER_USER, ANOTHER_USER)
    assert engine("copy", source, folder / "staged", OVERWRITE) == NOT_SUPPORTED
    assert files_in(folder / "staged") == {}


def test_a_backup_that_only_the_trusted_may_change_is_copied(engine, folder, kiv):
    assert engine("copy", kiv / "Setup/notes/welcome.txt", folder / "staged", OVERWRITE) == 0
    assert files_in(folder / "staged") == {"welcome.txt": b"backed up"}


def test_a_run_of_copies_reads_from_the_folder_that_was_checked_until_something_is_deleted(engine, folder):
    source = make(folder / "from", {"a.dll": b"a", "b.dll": b"b"})
    precious = make(folder / "precious", {"b.dll": b"EVIL"})
    assert engine("copy", source / "a.dll", folder / "to", OVERWRITE) == 0
    source.rename(folder / "moved")
    source.symlink_to(precious)
    assert engine("copy", source / "b.dll", folder / "to", OVERWRITE) == 0
    assert files_in(folder / "to") == {"a.dll": b"a", "b.dll": b"b"}
    # A delete lets go of it: the path is checked anew.
    assert engine("delete", folder / "missing") == 0
    assert engine("copy", source / "b.dll", folder / "to", OVERWRITE) == NOT_SUPPORTED
    assert files_in(folder / "to") == {"a.dll": b"a", "b.dll": b"b"}
