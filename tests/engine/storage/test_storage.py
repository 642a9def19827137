"""The stored package parameter, through the real loader and the signed storage module."""

import shutil

NO_VALUE = 0xE001F911
NODE = r"HKLM\SOFTWARE\KIV\Storage\setup"


def folder_with(wine, name, *files):
    folder = wine.drive_c / name
    folder.mkdir()
    for file in files:
        shutil.copy(file, folder)
    return folder


def test_what_one_process_saves_the_next_one_loads(fresh_wine, build):
    wine = fresh_wine
    probe = folder_with(wine, "setup", build.tests / "storage_probe.exe", build.bin / "kivfmwbasex.dll") / "storage_probe.exe"
    assert wine.run(probe).code == NO_VALUE

    wine.run(probe, "first").check()
    assert "first" in wine.builtin("reg", "query", NODE, "/v", "pkg", "/reg:64").check().text
    wine.run(probe, "žlutý kůň").check()
    assert wine.run(probe).check().text == "žlutý kůň"

    wine.builtin("reg", "delete", NODE, "/v", "pkg", "/f", "/reg:64").check()
    assert wine.run(probe).code == NO_VALUE


def test_the_module_comes_from_the_suites_folder_and_only_with_its_signature(fresh_wine, build):
    wine = fresh_wine
    probe = folder_with(wine, "setup", build.tests / "storage_probe.exe") / "storage_probe.exe"
    suite = folder_with(wine, "suite", build.bin / "kivfmwbasex.dll")
    without_module = wine.run(probe).code
    assert without_module >> 31 and without_module != NO_VALUE

    wine.builtin("reg", "add", r"HKLM\SOFTWARE\Kiv\Framework\Common", "/v", "Dir", "/d", wine.name(suite), "/reg:64").check()
    wine.run(probe, "saved").check()

    shutil.copy(build.folder / "symbols/bin/kivfmwbasex.dll", suite)
    assert wine.run(probe).code == without_module
