"""The install-path check of folders that are there already, as another host user's are shown under Wine."""

import os
import shutil

import pytest

INVALID_PATH = 0xE001F904
ANOTHER_USER = 4242  # Wine reads what another host user owns as owned by S-1-5-7.


@pytest.fixture
def games(wine):
    top = wine.drive_c / "Games"
    (top / "Kiv").mkdir(parents=True)
    yield top
    shutil.rmtree(top)


def check(wine, build, path):
    return wine.run(build.tests / "install_path_probe.exe", path).code


@pytest.mark.parametrize("theirs", ["Games", "Games/Kiv"])
def test_a_base_that_another_user_may_move_on_its_way_is_refused(wine, build, games, theirs):
    os.chown(games.parent / theirs, ANOTHER_USER, ANOTHER_USER)
    for path in (r"C:\Games\Kiv", r"C:\Games\Kiv\Below\Deeper"):
        assert check(wine, build, path) == INVALID_PATH, path
    # What lies beside is not on the way.
    assert check(wine, build, r"C:\Elsewhere\Kiv") == 0


def test_folders_of_the_current_user_are_fine(wine, build, games):
    for path in (r"C:\Games", r"C:\Games\Kiv", r"C:\Games\Kiv\Missing\Deeper", r"C:\Program Files\Kiv"):
        assert check(wine, build, path) == 0, path


def test_a_link_of_a_user_on_the_way_is_refused_as_the_worker_would_refuse_it(wine, build, games):
    # Wine shows every link as the user's; one of the Administrators, SYSTEM or TrustedInstaller would be followed.
    linked = wine.drive_c / "Linked"
    linked.symlink_to(games)
    try:
        for path in (r"C:\Linked", r"C:\Linked\Kiv", r"C:\Linked\Missing\Deeper"):
            assert check(wine, build, path) == INVALID_PATH, path
    finally:
        linked.unlink()
