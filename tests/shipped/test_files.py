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



def nm(file):
    return [line.split() for line in subprocess.check_output(["i686-w64-mingw32-nm", "-n", file], text=True).splitlines()
            if line[:1].isalnum()]


def static_initialisers(file, start):
    """The addresses in the list of static initialisers at `start`, in the order in which the runtime calls them: last
    first."""
    dump = subprocess.check_output(["i686-w64-mingw32-objdump", "-s", "-j", ".text", f"--start-address={start}",
                                    f"--stop-address={start + 4 * 64}", file], text=True)
    data = bytes.fromhex("".join("".join(line.split()[1:5]) for line in dump.splitlines() if line.startswith(" ")))
    words = [int.from_bytes(data[i:i + 4], "little") for i in range(4, len(data), 4)]
    return list(reversed(words[:words.index(0)]))


def called_by(file, symbols, address):
    """The names of the functions that the function at the address calls."""
    end = min(int(other, 16) for other, _, _ in symbols if int(other, 16) > address)
    listing = subprocess.check_output(["i686-w64-mingw32-objdump", "-d", f"--start-address={address}",
                                       f"--stop-address={end}", file], text=True)
    return set(re.findall(r"\scall\s+\w+ <(\w+)>", listing))


# Before it nothing may run but the toolchain's registration of the unwinding tables, which loads no library. The
# shipped file has no names, so they come from its twin with symbols.
@pytest.mark.parametrize("name", ["kivsetupx.exe", "kivsetupwrkx.exe", "kivntdumpx.exe"])
def test_a_program_restricts_the_library_search_before_any_other_initialiser(build, name):
    twin = build.folder / "symbols" / "bin" / name
    symbols = nm(twin)
    names = {}
    for address, _, label in symbols:
        names.setdefault(int(address, 16), set()).add(label)
    start, = (int(address, 16) for address, _, label in symbols if label == "___CTOR_LIST__")
    order = static_initialisers(twin, start)
    assert static_initialisers(build.bin / name, start) == order

    own = [address for address in order if "_register_frame_ctor" not in names[address]]
    calls = called_by(twin, symbols, own[0])
    assert "__Z27KivBasRestrictLibrarySearchv" in calls, [sorted(names[address]) for address in order[:4]]
