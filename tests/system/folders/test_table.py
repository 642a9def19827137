"""The table of known folders is filled once in a process, so each case starts a new one."""

import pytest

BUFFER_TOO_SMALL = 0xE0010044
DESKTOP, PROGRAM_FILES, PROGRAM_FILES_NATIVE, SYSTEM_PARTITION, LOCAL_APP_DATA = 1, 7, 9, 19, 21


@pytest.fixture
def folder(wine, build):
    return lambda table, number: wine.run(build.tests / "known_folder_probe.exe", table, number)


def set_text(wine, key, name, text):
    wine.builtin("reg", "add", key, "/v", name, "/d", text, "/f").check()


def test_a_folder_that_is_too_long_fails_only_its_own_lookup(wine, folder):
    key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders"
    set_text(wine, key, "Desktop", "C:\\" + "d" * 255)
    set_text(wine, key, "Local AppData", "C:\\" + "l" * 256)
    assert folder("unfilled", DESKTOP).text == "C:\\" + "d" * 255
    assert folder("unfilled", LOCAL_APP_DATA).code == BUFFER_TOO_SMALL


def test_our_own_values_come_before_the_environment(wine, folder):
    set_text(wine, r"HKLM\SYSTEM\CurrentControlSet\Services\Kiv\SystemValues", "ProgramFilesDir (x86)", r"D:\Programs")
    assert folder("filled", PROGRAM_FILES).text == r"D:\Programs"
    assert folder("filled", PROGRAM_FILES_NATIVE).text == r"C:\Program Files"


def test_the_system_partition_is_named_by_its_drive(wine, folder):
    set_text(wine, r"HKLM\SYSTEM\Setup", "SystemPartition", r"\Device\HarddiskVolume1")
    assert folder("filled", SYSTEM_PARTITION).text == "C:"
