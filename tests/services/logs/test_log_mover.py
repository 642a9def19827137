"""The logs of all users go into one cabinet, but not what another user has pointed or planted there."""

import os
import shutil
import subprocess

import pytest

ANOTHER_USER = 4242  # Wine reads a file of another host user as owned by S-1-5-7.


@pytest.fixture
def probe(build):
    return build.tests / "log_mover_probe.exe"


@pytest.fixture
def folders(wine):
    r"""C:\ProgramData\KivSetupLog and the user's own, both empty."""
    (local,) = wine.drive_c.glob("users/*/AppData/Local")
    paths = {"machine": wine.drive_c / "ProgramData/KivSetupLog", "user": local / "KivSetupLog"}
    for path in paths.values():
        path.unlink() if path.is_symlink() else shutil.rmtree(path, ignore_errors=True)
        path.mkdir()
    return paths


def packed(wine, probe, tmp_path, warnings=None):
    """The names of the files in the cabinet, each below the drive's letter. The probe's warnings go to `warnings`."""
    cabinet = wine.drive_c / "logs.cab"
    *traced, result = wine.run(probe, cabinet).check().text.splitlines()
    assert result == "00000000", traced
    if warnings is not None:
        warnings.extend(traced)
    subprocess.run(["cabextract", "--quiet", "-d", tmp_path / "logs", cabinet], check=True)
    return sorted(str(path.relative_to(tmp_path / "logs")).replace("\\", "/").lower()
                  for path in (tmp_path / "logs").rglob("*") if path.is_file())


def test_the_folders_of_the_machine_and_the_user_are_packed(wine, probe, folders, tmp_path):
    (folders["machine"] / "machine.log").write_text("machine")
    (folders["machine"] / "setup1" / "deeper").mkdir(parents=True)
    (folders["machine"] / "setup1" / "deeper" / "nested.log").write_text("nested")
    (folders["user"] / "user.log").write_text("user")
    names = packed(wine, probe, tmp_path)
    assert "c/programdata/kivsetuplog/machine.log" in names
    assert "c/programdata/kivsetuplog/setup1/deeper/nested.log" in names, names
    assert any(name.endswith("/appdata/local/kivsetuplog/user.log") for name in names), names


def test_a_folder_that_another_user_owns_is_left_out(wine, probe, folders, tmp_path):
    (folders["machine"] / "planted.log").write_text("planted")
    (folders["user"] / "user.log").write_text("user")
    os.chown(folders["machine"], ANOTHER_USER, ANOTHER_USER)
    names = packed(wine, probe, tmp_path)
    assert not any("planted" in name for name in names) and any("user.log" in name for name in names), names


@pytest.mark.parametrize("which", ["machine", "user"])
def test_a_folder_that_is_a_link_is_left_out(wine, probe, folders, tmp_path, which):
    secret = tmp_path / "secret"
    secret.mkdir()
    (secret / "secret.txt").write_text("only for the administrators")
    folders[which].rmdir()
    folders[which].symlink_to(secret)
    other = "user" if which == "machine" else "machine"
    (folders[other] / "other.log").write_text("other")
    names = packed(wine, probe, tmp_path)
    assert not any("secret" in name for name in names) and any("other.log" in name for name in names), names


@pytest.fixture
def outside(wine):
    """A folder beside the log folders, on the same disk, that holds what no log folder may bring in."""
    path = wine.drive_c / "outside"
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir()
    (path / "secret.txt").write_text("only for the administrators")
    return path


def packed_texts(tmp_path):
    return [path.read_text(errors="replace") for path in (tmp_path / "logs").rglob("*") if path.is_file()]


@pytest.mark.parametrize("which", ["machine", "user"])
@pytest.mark.parametrize("plant", ["hard link to a file", "link to a folder"])
def test_what_a_log_folder_links_to_is_left_out(wine, probe, folders, outside, tmp_path, which, plant):
    if plant == "hard link to a file":
        os.link(outside / "secret.txt", folders[which] / "planted.log")
    else:
        (folders[which] / "planted").symlink_to(outside, target_is_directory=True)
    (folders[which] / "own.log").write_text("own")
    warnings = []
    names = packed(wine, probe, tmp_path, warnings)
    assert any("link left out" in line and "planted" in line.lower() for line in warnings), warnings
    assert not any("only for the administrators" in text for text in packed_texts(tmp_path)), names
    assert not any("planted" in name or "secret" in name for name in names), names
    assert any(name.endswith("kivsetuplog/own.log") for name in names), names



MOST_LEVELS = 16  # how many folders deep the mover descends below a log folder


def test_what_lies_too_deep_below_a_log_folder_is_left_out(wine, probe, folders, tmp_path):
    def levels(count):
        return [str(level) for level in range(1, count + 1)]

    deepest = folders["machine"].joinpath(*levels(MOST_LEVELS + 2))
    deepest.mkdir(parents=True)
    (deepest.parent.parent / "within.log").write_text("within")
    (deepest.parent / "below.log").write_text("below")
    (folders["user"] / "user.log").write_text("user")
    warnings = []
    names = packed(wine, probe, tmp_path, warnings)
    assert "/".join(["c/programdata/kivsetuplog", *levels(MOST_LEVELS), "within.log"]) in names, names
    assert not any("below" in name for name in names), names
    assert any(name.endswith("kivsetuplog/user.log") for name in names), names
    too_deep = "\\".join(levels(MOST_LEVELS + 1)) + "'"
    assert any("too deep" in line and too_deep in line for line in warnings), warnings
