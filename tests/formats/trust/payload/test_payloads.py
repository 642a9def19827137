"""The detector of archives and installers."""

import struct
import subprocess
import zlib

import pytest

from tests.support.cases import damaged, judge, patched

TAR, BZIP2, GZIP, ZIP, CABINET, RAR, AR = 305, 306, 307, 321, 322, 323, 390
FILLER = b"." * 40
ZIP_HEADER = b"PK\3\4\x14\0\0\0\x08\0"
RAR_HEADER = b"Rar!\x1A\7\0..\x73"


@pytest.fixture
def scan(wine, build):
    def run(files, *region):
        reports = judge(wine, build.tests / "payload_probe.exe", files, *region)
        assert all(report["finished"] for report in reports)
        return [[int(code) for code in report["found"].split(",")[:-1]] for report in reports]

    return run


@pytest.fixture(scope="module")
def archives(tmp_path_factory):
    """Each with what is to be found in it. A tar file shows by its checksum and again by its marker."""
    folder = tmp_path_factory.mktemp("archives")
    (folder / "member").write_text("a line of text\n" * 100)
    commands = {"tar cf out member": [TAR, TAR], "tar cf out --format=ustar member": [TAR, TAR],
                "tar cf out --format=v7 member": [TAR], "bzip2 <member >out": [BZIP2], "gzip <member >out": [GZIP],
                "zip -q - member >out": [ZIP], "gcab -c out member": [CABINET], "gcab -cz out member": [CABINET],
                "ar rc out member": [AR]}
    made = []
    for command, found in commands.items():
        subprocess.run(f"rm -f out; {command}", shell=True, cwd=folder, check=True)
        made.append(((folder / "out").read_bytes(), found))
    return made


def test_real_archives_are_found_at_the_start_of_a_region(scan, archives):
    assert scan((FILLER + file for file, _ in archives), len(FILLER)) == [found for _, found in archives]


def test_only_some_are_found_further_in(scan, archives):
    assert scan(FILLER + file for file, _ in archives) == [
        [code for code in found if code in (ZIP, CABINET)] for _, found in archives]


def test_plain_programs_are_passed_over(wine, scan):
    programs = [wine.drive_c / "windows/syswow64" / name for name in ("notepad.exe", "cmd.exe", "advapi32.dll")]
    assert scan(program.read_bytes() for program in programs) == [[], [], []]


def test_each_marker_and_a_near_miss_of_it(scan):
    ace = b"\0\0\0**ACE**" + bytes(9)
    arj = bytes(range(40))
    # The code, the bytes, and an offset at which a changed byte spoils them.
    cases = [
        (152, b"SZDD\x88\xF0\x27\x33", 7), (290, b"ITSF", 3), (ZIP, ZIP_HEADER, 8), (RAR, RAR_HEADER, 9),
        (RAR, patched(RAR_HEADER, 1, b"b"), 0),
        (324, b"\x60\xEA" + struct.pack("<H", len(arj)) + arj + struct.pack("<I", zlib.crc32(arj)), 20),
        (325, b"....\x6D\0\0\x10\x19\4\0\x10", 4), (326, b"\x19\0-lh5-" + bytes(14), 20),
        (326, b"\x19\0-lzs-" + bytes(13) + b"\2", 1), (327, b"\x0F\0\0\0\xEF\xBE\xAD\xDENullsoftInst", 0),
        (329, struct.pack("<HH", ~zlib.crc32(ace) & 0xFFFF, len(ace)) + ace, 18), (330, b"7z\xBC\xAF\x27\x1C\0", 6),
        (331, bytes.fromhex("A3484BBE986C4AA9994C530A86D6487D") + b"AU3!EA06", 23),
        (333, b"Initializing Wise Installation Wizard", 36), (334, b"rDlP", 3), (339, b"&*", 1), (385, b"%PDF-", 4),
        (389, b"07070", 4), (389, b"\xC7\x71", 1), (394, b"KGB2\1", 4), (394, b"KGB_arch", 7),
        (395, b"Smart Install Maker", 18), (396, b"\xAE\1NanoZip", 8), (399, b"StuffIt!", 7), (400, b"-sqx-", 4),
        (401, b";!@Install@!UTF-8", 16), (405, b"ISc(", 3), (405, b"InstallShield.." + bytes(9), 23),
        (406, b"\x78\xDA\x73\x0D", 3), (407, b"xar!" + struct.pack(">HHQQ", 28, 1, 100, 200), 8),
        (411, bytes.fromhex("5986885157433714614934426378866841553321"), 19),
    ]
    assert scan(marker + FILLER for _, marker, _ in cases) == [[code] for code, _, _ in cases]
    assert scan(patched(marker, at, b"\xEE") + FILLER for _, marker, at in cases) == [[]] * len(cases)


def test_a_scan_goes_on_behind_a_hit(scan):
    cases = {b"!<arch>\n" + FILLER + RAR_HEADER + ZIP_HEADER: [AR, RAR, ZIP],
             b"BZh" + FILLER + b"koly".ljust(512): [BZIP2, 406],
             b"FRSXXBLO" + ZIP_HEADER: [],
             b"ITSF": [],
             b"": []}
    assert scan(cases) == list(cases.values())


def test_a_marker_may_cross_a_window_and_its_proof_the_region(scan):
    assert scan(bytes(0x40000 - before) + ZIP_HEADER for before in range(6)) == [[ZIP]] * 6
    assert scan((bytes(before) + ZIP_HEADER for before in (16, 17)), 0, 20) == [[ZIP], []]


def test_damaged_archives_are_survived(scan, archives):
    scan(copy for file, _ in archives for copy in damaged(file, 200, range(min(len(file), 160))))
