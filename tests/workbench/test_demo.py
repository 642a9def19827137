"""./dev demo: it stops at a failure and shows why, and it keeps its prefix for the installed setup to run again."""

import contextlib
import json
import shutil
import subprocess
import sys

import pytest

from tests.support import hosts
from tests.support.setup.release import HOSTS, Release
from tools.demo import forget
from tools.wine.prefix import KEEP
from tools.workbench.shell import CHECKOUT

TAG = "demo-tests"


@pytest.fixture
def quiet_hosts(build):
    """No other test serves the update hosts meanwhile."""
    with contextlib.ExitStack() as turns:
        for host in HOSTS:
            turns.enter_context(hosts.turn_at(build, host))
        yield


@pytest.fixture
def folder(tmp_path):
    yield tmp_path / "demo"
    forget(tmp_path / "demo/prefix")


def demo(build, folder, *options):
    return subprocess.run([sys.executable, "-m", "tools.demo", "--folder", folder, *options], cwd=CHECKOUT,
                          env={"KIV_BUILD": str(build.folder), "PATH": "/usr/bin:/bin"}, capture_output=True,
                          text=True)


def test_a_setup_that_fails_shows_its_box_and_log_and_keeps_the_prefix(build, tmp_path, folder, quiet_hosts):
    package = shutil.copytree(build.folder / "sample", tmp_path / "online")
    params = json.loads((package / "products.cfg").read_text())
    params["params"] = [param for param in params["params"] if "mode" not in param]
    (package / "products.cfg").write_text(json.dumps(params))

    done = demo(build, folder, "--package", package)
    assert done.returncode == 1
    assert 'The setup showed the box "Installation failed. (0xE0060007)"' in done.stderr
    assert "The setup ended with the exit code 0xE0060007" in done.stderr
    assert "The failures in setup.log, which python3 -m tools.logs " in done.stderr
    assert " ERROR " in done.stdout and "ERRORCODE:0xe0060007" in done.stdout and "setup.ctf" in done.stdout
    assert "Traceback" not in done.stderr
    kept = (folder / "prefix").resolve()
    assert f"The prefix is kept in {folder / 'prefix'} ({kept})" in done.stderr
    assert (kept / KEEP).exists() and list(kept.glob("prefix/drive_c/users/*/AppData/Local/KivSetupLog/setup.log"))


def test_a_kept_prefix_that_is_gone_is_named(build, tmp_path, folder):
    """The cache that holds the prefixes may be deleted at any time."""
    folder.mkdir()
    (folder / "prefix").symlink_to(tmp_path / "gone")
    done = demo(build, folder, "--installed", "/update")
    assert (done.returncode, done.stdout) == (1, "")
    assert done.stderr == f"The kept prefix {tmp_path / 'gone'} is gone: run ./dev demo --keep again.\n"


def test_the_installed_setup_of_a_kept_prefix_updates_and_repairs(build, tmp_path, folder, quiet_hosts):
    assert demo(build, folder, "--installed", "/update").stderr.endswith(
        "No prefix was kept: run ./dev demo --keep first.\n")
    installed = demo(build, folder, "--keep")
    assert installed.returncode == 0, installed.stderr
    assert "== notes 1.0 is installed" in installed.stderr
    kept = (folder / "prefix").resolve()

    release = Release(build, tmp_path, TAG)
    release.renew_notes()
    with release.served(HOSTS):
        updated = demo(build, folder, "--installed", "/update", f"/fmw.pkg={TAG}")
    assert updated.returncode == 0, updated.stderr
    assert f"== notes {release.version} is installed" in updated.stderr
    assert (folder / "prefix").resolve() == kept

    # The window's title may have moved on by the time that it is read: the file put back shows the repair.
    version = kept / "prefix" / "drive_c" / "Program Files (x86)" / "KIV" / "notes" / "version.txt"
    version.unlink()
    repaired = demo(build, folder, "--installed", "/repair=all", "/mode=offline")
    assert repaired.returncode == 0, repaired.stderr
    assert version.exists() and f"== notes {release.version} is installed" in repaired.stderr
