"""The four shipped files and the dump tool, as binutils and osslsigncode see them."""

import re
import subprocess

import pytest

ENTRY_POINTS = {"GetKivObject", "GetLockCount", "KivModuleFinish", "KivModuleInit"}
# Only libraries that Windows always maps from its own folder, its known DLLs: any other name it would first look for
# beside the program, in the folder that the package was downloaded to.
WINDOWS_LIBRARIES = {"advapi32", "comdlg32", "gdi32", "kernel32", "msvcrt", "ntdll", "ole32", "shell32", "shlwapi",
                     "user32", "ws2_32"}
ASLR_AND_DEP = 0x0140


@pytest.mark.parametrize("name, exports, other_imports", [
    ("kivsetupx.exe", set(), set()),
    ("kivsetupwrkx.exe", set(), set()),
    ("kivsetupapix.dll", ENTRY_POINTS, set()),
    ("kivsetupuix.dll", ENTRY_POINTS, {"libcef"}),
    ("kivntdumpx.exe", set(), set()),
])
def test_each_is_ready_for_another_machine(build, name, exports, other_imports):
    file = build.bin / name
    listing = subprocess.check_output(["i686-w64-mingw32-objdump", "-x", file], text=True)
    assert set(re.findall(r"^\t\[ *\d+\] (\w+)$", listing, re.MULTILINE)) == exports
    assert set(re.findall(r"dll name: (\w+)", listing.lower())) - WINDOWS_LIBRARIES == other_imports
    assert int(re.search(r"DllCharacteristics\s+(\w+)", listing)[1], 16) & ASLR_AND_DEP == ASLR_AND_DEP
    assert " .reloc " in listing
    assert "no symbols" in listing and ".debug_" not in listing
    assert name.encode("utf-16-le") in file.read_bytes().partition("VS_VERSION_INFO".encode("utf-16-le"))[2]
    subprocess.run(["osslsigncode", "verify", "-CAfile", build.keys / "signer.pem", "-TSA-CAfile",
                    build.keys / "time_stamper.pem", "-in", file], check=True)
