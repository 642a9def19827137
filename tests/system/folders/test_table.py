"""The table of known folders is filled once in a process, so each case starts a new one."""

import pytest

BUFFER_TOO_SMALL = 0xE0010044
DESKTOP, PROGRAM_FILES, PROGRAM_FILES_NATIVE, SYSTEM_PARTITION, LOCAL_APP_DATA = 1, 7, 9, 19, 21
COMMON_STARTUP, COMMON_DOCUMENTS, COMMON_APP_DATA = 13, 16, 20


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


# The folders of the machine hold what every user shares, and what the elevated side writes there: neither the user's
# own shell folders nor the environment that the user sets may move them.
def test_a_folder_of_the_machine_comes_from_the_machines_values_alone(fresh_wine, build):
    def folder(number):
        return fresh_wine.run(build.tests / "known_folder_probe.exe", "filled", number).check().text

    machine_folders = {COMMON_STARTUP: "Common Startup", COMMON_DOCUMENTS: "Common Documents",
                       COMMON_APP_DATA: "Common AppData"}
    expected = {number: folder(number) for number in machine_folders}
    assert expected[COMMON_APP_DATA] == r"C:\ProgramData"
    elsewhere = r"C:\users\Public\elsewhere"
    for key in ("User Shell Folders", "Shell Folders"):
        for name in [*machine_folders.values(), "Desktop"]:
            set_text(fresh_wine, rf"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\{key}", name, elsewhere)
    # A folder of the user's own is theirs to name.
    assert folder(DESKTOP) == elsewhere
    assert {number: folder(number) for number in machine_folders} == expected
