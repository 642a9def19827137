"""Real processes write logs, and Python reads them."""

import base64
import codecs
import collections
import datetime
import os
import re
import shutil
import subprocess
import sys

import pytest

from tests.support.setup.open_hold import OpenHold
from tools import logs
from tools.wine.prefix import wait_until
from tools.workbench.shell import CHECKOUT

SOURCE = "tests/log/log_probe.cpp"
SAMPLES = [
    r"'DWORD:0x0000002a', 'STR:C:\a''b', 'ERRORCODE:0xe0010045'",
    "*",
    "'STR:two\vlines \u20ac \U0001F600', 'STR:narrow \u20ac'",
    "'STR:at exit'",
]


@pytest.fixture
def keys(build):
    return logs.keys_of(build)


@pytest.fixture
def probe(build):
    return build.tests / "log_probe.exe"


@pytest.fixture
def local(wine):
    """The user's local application data, without any log."""
    (folder,) = wine.drive_c.glob("users/*/AppData/Local")
    for path in (folder / "KivSetupLog", folder / "Kiv"):
        path.unlink() if path.is_symlink() else shutil.rmtree(path, ignore_errors=True)
    return folder


def appender(*settings):
    return {"CONFIGURATION": "\n".join(["[root]", "AddAppenders = a", "[a]", "Type = Appender", *settings])}


def messages(path, keys):
    return [record.message for record in logs.read_records(path, keys)]


def test_setup_log_has_the_standard_line_with_a_scrambled_message(wine, probe, local, keys, build):
    process = wine.start(probe, "samples", env={"TZ": "Asia/Tokyo", "_CLUSTER_NETWORK_NAME_": "PC01"})
    process.wait().check()

    path = local / "KivSetupLog/setup.log"
    content = path.read_bytes()
    assert content.startswith(codecs.BOM_UTF8) and content.endswith(b"\r\n")
    line = next(n for n, text in enumerate((CHECKOUT / SOURCE).read_text().split("\n"), 1) if "TRACE_ERROR" in text)
    version = rf"{build.settings['KIV_BUILD_NUMBER']}\.{build.settings['KIV_REVISION']}"
    first = re.match(rf"\[SETUP\.PROBE] ERROR (\d{{4}}-\d\d-\d\d \d\d:\d\d:\d\d,\d{{3}}) PC01 PID:{process.id} THID:\d+ "
                     rf"ID:{logs.source_id(SOURCE)}:{line}\.{version}\.6 MSG:a([A-Za-z0-9+/]+=*)\r\n", content[3:].decode())
    assert first, content
    written = datetime.datetime.strptime(first[1] + " +0000", "%Y-%m-%d %H:%M:%S,%f %z")
    assert abs(written.timestamp() - path.stat().st_mtime) < 600
    selector, *payload = base64.b64decode(first[2])
    key = keys[selector]
    assert bytes(byte ^ key[i % len(key)] for i, byte in enumerate(payload)).decode() == "a" + SAMPLES[0]

    records = logs.read_records(path, keys)
    assert [record.message for record in records] == SAMPLES
    assert [(record.logger, record.severity) for record in records] == [
        ("SETUP.PROBE", "ERROR"), ("SETUP.PROBE", "DEBUG"), ("Plain", "WARN"), ("SETUP", "INFO")]
    printed = subprocess.check_output([sys.executable, "-m", "tools.logs", path], cwd=CHECKOUT, text=True)
    assert f"[SETUP.PROBE] {SOURCE}:{line} {SAMPLES[0]}\n" in printed


def test_nothing_is_written_before_logging_has_started(wine, probe, local):
    wine.run(probe, "unstarted").check()
    assert not (local / "KivSetupLog").exists() and not (local / "Kiv").exists()


def test_a_deliverable_supplies_the_sealed_forms(wine, probe, local, keys):
    assert wine.run(probe, "sealed").check().text == "root started\n"
    assert messages(local / "KivSetupLog/setup.log", keys) == ["b<secret>", "d<secret>"]


@pytest.mark.parametrize("target, on_output", [("System.out", True), ("system.out", False)])
def test_the_console_appender_writes_one_of_the_standard_handles(wine, probe, keys, target, on_output):
    result = wine.run(probe, "samples", env=appender("AppenderType = Console", f"Target = {target}")).check()
    lines = (result.output.decode() if on_output else result.errors).split("\n")
    assert logs.parse_line(lines[0], keys).message == SAMPLES[0]
    assert "MSG:" not in (result.errors if on_output else result.text)


@pytest.mark.parametrize("settings, least_files", [
    (["AppenderType = File"], 1),
    (["AppenderType = RollingFile", "Size = 20000", "FilesCount = 60"], 10),
])
def test_two_processes_lose_no_line(wine, probe, local, keys, settings, least_files):
    count = 1500
    writers = [wine.start(probe, "numbers", count, env=appender("FileName = shared.log", *settings), stdin=subprocess.PIPE)
               for _ in range(2)]
    wait_until(lambda: all(b"ready" in writer.output for writer in writers), "both writers")
    for writer in writers:
        writer.stdin.close()
    for writer in writers:
        writer.wait().check()

    files = [file for file in (local / "KivSetupLog").iterdir() if file.suffix != ".lock"]
    seen = collections.Counter((int(record.pid), record.message) for file in files for record in logs.read_records(file, keys))
    assert seen == {(writer.id, f"'INT32:0x{number:08x}'"): 1 for writer in writers for number in range(count)}
    assert len(files) >= least_files
    # A small rolled file would mean two rolls for one crossing of the limit.
    assert all(file.stat().st_size > 20000 for file in files if file.suffix != ".log")


def test_an_elevated_process_logs_under_its_own_name(wine, probe, local, keys):
    wine.run(probe, "elevated").check()
    assert logs.read_records(local / "KivSetupLog/setup.log", keys)[0].logger == "WORKER.PROBE"


@pytest.mark.parametrize("linked, has_setup_log", [("KivSetupLog", False), ("Kiv", True)])
def test_an_elevated_process_stays_out_of_a_linked_folder(wine, probe, local, tmp_path, linked, has_setup_log):
    (tmp_path / "kiv-precious.tmp").touch()
    (local / linked).symlink_to(tmp_path)

    wine.run(probe, "elevated").check()
    assert os.listdir(tmp_path) == ["kiv-precious.tmp"]
    assert (local / "KivSetupLog/setup.log").exists() == has_setup_log

    wine.run(probe, "samples").check()
    assert os.listdir(tmp_path) != ["kiv-precious.tmp"]


def test_an_elevated_process_does_not_write_through_a_second_name(wine, probe, local):
    victim = wine.drive_c / "victim.txt"
    victim.write_text("precious")
    (local / "KivSetupLog").mkdir()
    os.link(victim, local / "KivSetupLog/setup.log")
    wine.run(probe, "elevated").check()
    assert victim.read_text() == "precious"


# A configuration that another user once planted in the shared folder: its appender deleted a file of the user's.
DELETES_THE_DOCUMENT = "\n".join(["[root]", "AddAppenders = a", "[a]", "Type = Appender", "AppenderType = RollingFile",
                                  r"FileName = C:\users\x\doc.txt", "Size = 1", "FilesCount = 0"])
HARMLESS = "[PROBE]\nSeverity = INFO"
ANOTHER_USER = 4242  # Wine reads a file of another host user as owned by S-1-5-7.


@pytest.fixture
def shared(wine):
    r"""C:\ProgramData\Kiv\log\setup1, empty, where the interface looks for lnglog.cfg and privlog.cfg."""
    kiv = wine.drive_c / "ProgramData/Kiv"
    kiv.unlink() if kiv.is_symlink() else shutil.rmtree(kiv, ignore_errors=True)
    folder = kiv / "log/setup1"
    folder.mkdir(parents=True)
    return folder


@pytest.fixture
def document(wine):
    path = wine.drive_c / "users/x/doc.txt"
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("precious")
    return path


def refusals(local, keys):
    """The refusals traced to common.log, which a configuration that was taken may have replaced."""
    path = local / "Kiv/log/setup1/common.log"
    return [record.message for record in logs.read_records(path, keys)
            if (record.logger, record.severity) == ("KIV.Log", "WARN")] if path.exists() else []


@pytest.mark.parametrize("name", ["lnglog.cfg", "privlog.cfg"])
@pytest.mark.parametrize("planted", [False, True])
def test_a_configuration_in_the_shared_folder_counts_only_from_a_trusted_owner(wine, probe, local, keys, shared,
                                                                                document, name, planted):
    (shared / "lnglog.cfg").write_text(HARMLESS)
    (shared / name).write_text(DELETES_THE_DOCUMENT)
    if planted:
        os.chown(shared / name, ANOTHER_USER, ANOTHER_USER)

    wine.run(probe, "interface").check()
    assert document.exists() == planted
    if planted:
        (refusal,) = refusals(local, keys)
        assert rf"{wine.name(shared)}\{name}" in refusal and "'STR:S-1-5-7'" in refusal
    else:
        assert refusals(local, keys) == []


# Another user made a folder, or it or the user's own file inside is open to everyone: the file may be changed by them.
@pytest.mark.parametrize("made", ["Kiv", "Kiv/log", "Kiv/log/setup1", "Kiv/log/setup1/lnglog.cfg"])
@pytest.mark.parametrize("how", ["owned", "open"])
def test_a_configuration_counts_only_where_no_other_user_may_change_the_folders(wine, probe, local, keys, shared,
                                                                                 document, made, how):
    (shared / "lnglog.cfg").write_text(DELETES_THE_DOCUMENT)
    (shared / "lnglog.cfg").chmod(0o644)
    made = wine.drive_c / "ProgramData" / made
    if how == "owned":
        os.chown(made, ANOTHER_USER, ANOTHER_USER)
    else:
        made.chmod(0o777 if made.is_dir() else 0o666)  # Wine grants Everyone the right to write.

    wine.run(probe, "interface").check()
    assert document.read_text() == "precious"
    traced = [refusal for refusal in refusals(local, keys) if "lnglog.cfg" in refusal]
    assert len(traced) == 1 and ("'STR:S-1-5-7'" in traced[0]) == (how == "owned"), traced


@pytest.mark.parametrize("linked", ["Kiv", "Kiv/log/setup1"])
def test_a_configuration_is_not_taken_through_a_linked_folder(wine, probe, local, keys, shared, document, tmp_path,
                                                              linked):
    target = tmp_path / "elsewhere"
    folder = target / "log/setup1" if linked == "Kiv" else target
    folder.mkdir(parents=True)
    (folder / "lnglog.cfg").write_text(DELETES_THE_DOCUMENT)
    link = wine.drive_c / "ProgramData" / linked
    shutil.rmtree(link)
    link.symlink_to(target)

    assert wine.run(probe, "interface").check().text == f"{0xE001004E:08x}\n"
    assert document.read_text() == "precious"
    # privlog.cfg, which is not there, is refused as well: the folder alone settles it.
    traced = refusals(local, keys)
    assert [name for name in ("privlog.cfg", "lnglog.cfg") if any(name in refusal for refusal in traced)] == [
        "privlog.cfg", "lnglog.cfg"]
    assert all("link" in refusal for refusal in traced), traced


# What is read is the file that was judged: the user's own that everyone may change, swapped for a sound one the moment
# it is open, is still refused.
def test_a_configuration_swapped_right_after_its_open_is_judged_as_it_was_opened(wine, probe, local, keys, shared,
                                                                                  document):
    configuration, sound = shared / "lnglog.cfg", shared / "sound.cfg"
    configuration.write_text(DELETES_THE_DOCUMENT)
    configuration.chmod(0o666)  # Wine grants Everyone the right to write.
    sound.write_text(HARMLESS)
    sound.chmod(0o644)
    with OpenHold(wine, configuration, lambda: os.rename(sound, configuration), by_name=True) as hold:
        wine.run(probe, "interface").check()
    assert hold.acted
    assert document.read_text() == "precious"
    assert len([refusal for refusal in refusals(local, keys) if "lnglog.cfg" in refusal]) == 1


@pytest.mark.parametrize("planted", [False, True])
def test_a_configuration_swapped_after_its_load_counts_only_from_a_trusted_owner(wine, probe, local, keys, shared,
                                                                                 document, planted):
    configuration = shared / "lnglog.cfg"
    configuration.write_text(HARMLESS)
    process = wine.start(probe, "interface", "reload", stdin=subprocess.PIPE)
    wait_until(lambda: b"ready" in process.output, "the first load")

    configuration.unlink()
    configuration.write_text(DELETES_THE_DOCUMENT)
    os.utime(configuration, (1_000_000_000, 1_000_000_000))
    if planted:
        os.chown(configuration, ANOTHER_USER, ANOTHER_USER)
    process.stdin.close()
    process.wait().check()
    assert document.exists() == planted
    assert len(refusals(local, keys)) == planted
