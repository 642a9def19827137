"""Control files and update packages, from the packer to the files on disk."""

import base64
import bz2
import dataclasses
import lzma
import os
import random
import struct
import zlib

import pytest

from tests.support.cases import damaged, flipped, judge, judge_table, patched
from tests.support.names import CASES, grouped
from tests.support.small_disk import small_disk
from tools.packages import (STORAGES, UPDATE_SET_ID, Offer, PackedFile, cabinet, control_file, control_record,
                            update_package)

INVALID_ARGUMENT, INVALID_DATA, END_OF_DATA = 0xE0010002, 0xE0010045, 0xE001018B
TOO_LARGE, DISK_FULL = 0xE0010186, 0xE0010097
MIB = 1 << 20
TEXT = b"the quick brown fox " * 200
OFFERS = [Offer("old.bin", 1, "SETP", 118), Offer("newer.bin", 2, "setp", 121), Offer("newest.bin", 0xABC, "Setp", 125),
          Offer("twin.bin", 4, "setp", 125), Offer("other.bin", 5, "other", 200)]


def listing(lines, record, after_stream=b"", after_records=b""):
    compressed = bz2.compress(struct.pack("<H", len(record)) + record + after_records) + after_stream
    return control_file([]) + control_record("b", lines + base64.b64encode(compressed))


@pytest.fixture
def list_limit(build):
    return int(build.settings["KIV_DECODED_LIST_LIMIT"])


def test_control_files(wine, probe, list_limit):
    good, plain = control_file(OFFERS), OFFERS[2].record()
    noon_of_new_year_2020 = (1577880000 + 11644473600) * 10**7
    payload = next(text for text in (b"thirty-one bytes of a text %04d" % n for n in range(10**4))
                   if zlib.crc32(text) < 1 << 24)
    short_numbers = f"m0x{len(payload):x}0x{zlib.crc32(payload):06x} and the rest\r\n".encode() + payload
    every_part = (struct.pack("<IIH", 0x1DEE, 77, 2) + b"\1x\1\0\0\0" + b"\4setp\x82\0\0\0" + bytes(5)
                  + struct.pack("<Q", noon_of_new_year_2020) + b"\0" + b"\1" + bytes(13))
    judge_table(wine, probe, {
        "the newest is chosen": (good, {"result": 0, "count": 5, "selected": "newest.bin", "value": 0xABC}),
        "nothing newer": (control_file(OFFERS[:1]), {"result": 0, "selected": None}),
        "only the magic line": (control_file([]), {"result": 0, "count": 0}),
        "other records": (good + b"\r\n" + control_record("z", b"?") + control_record("m", b"hi") + good[9:],
                          {"result": 0, "count": 10}),
        "numbers in their short forms": (good[:9] + short_numbers + good[9:], {"result": 0, "count": 5}),
        "every optional part": (listing(b"a.bin 1\r\n", every_part), {"result": 0, "number": 77, "time": 2001011200}),
        "a part cut short": (listing(b"a.bin 1\n", every_part[:-1]), {"result": INVALID_DATA, "verified": 1}),
        "bytes after the stream": (listing(b"a.bin 1\n", plain, b"more"), {"result": 0, "selected": "a.bin"}),
        "a list that decodes to its limit": (listing(b"a.bin 1\n", plain, after_records=bytes(list_limit - MIB)),
                                             {"result": 0, "selected": "a.bin"}),
        "one beyond": (listing(b"a.bin 1\n", plain, after_records=bytes(list_limit + 1)), {"result": INVALID_DATA}),
        "a wrong CRC": (flipped(good, 30), {"result": INVALID_DATA, "verified": 0}),
        "a short header": (good + b"m0004\n", {"result": INVALID_DATA}),
        "a negative length": (patched(good, 10, b"-"), {"result": INVALID_DATA}),
        "a line without its record": (listing(b"a.bin 1\nb.bin 2\n", plain), {"result": INVALID_DATA}),
        "junk in a value": (listing(b"a.bin 1x\n", plain), {"result": INVALID_DATA}),
        "a name that leaves": (listing(b"../a.bin 1\n", plain), {"result": INVALID_DATA}),
    }, "control", "setp:120")


def test_control_files_on_disk_load_until_one_fails(wine, probe, tmp_path):
    paths = [tmp_path / name for name in ("first.ctf", "short.ctf", "last.ctf", "missing.ctf")]
    for path, content in zip(paths, [control_file(OFFERS), b"KIVCTF;b", control_file(OFFERS[:1])]):
        path.write_bytes(content)
    report = dict(field.split("=") for field in wine.run(probe, "controls", *paths).check().text.split())
    assert report == {"verified": "1010", "result": str(INVALID_DATA), "count": str(len(OFFERS))}


def test_a_reader_holds_no_more_entries_than_its_limit(wine, probe, build, tmp_path):
    """Each line of four bytes would be an entry: the reader refuses the record that would pass the limit, also when
    the entries before it came from another file."""
    limit = int(build.settings["KIV_CONTROL_FILE_ENTRY_LIMIT"])
    record = struct.pack("<HII", 8, 0, 0)

    def listing_of(count):
        half = count // 2
        return control_file([]) + b"".join(control_record("b", b"a 1\n" * n + base64.b64encode(bz2.compress(record * n)))
                                           for n in (half, count - half))

    judge_table(wine, probe, {
        "as many as the limit": (listing_of(limit), {"verified": 1, "count": limit}),
        "one more": (listing_of(limit + 1), {"verified": 1, "result": TOO_LARGE, "count": None}),
    }, "control", "a:1")
    paths = [tmp_path / "first.ctf", tmp_path / "second.ctf"]
    paths[0].write_bytes(listing_of(limit - 1))
    paths[1].write_bytes(listing_of(2))
    report = dict(field.split("=") for field in wine.run(probe, "controls", *paths).check().text.split())
    assert report == {"verified": "11", "result": str(TOO_LARGE), "count": str(limit)}


def test_choosing_for_each_of_as_many_components_as_entries_grows_with_their_number(wine, probe, build, tmp_path):
    """Up to the limit: each choice once walked all the entries, twenty seconds at the limit."""
    limit = int(build.settings["KIV_CONTROL_FILE_ENTRY_LIMIT"])
    paths = [tmp_path / f"{count}.ctf" for count in (limit // 4, limit)]
    for path, count in zip(paths, (limit // 4, limit)):
        path.write_bytes(control_file([Offer(f"p{n}.bin", 1, f"c{n}", 1) for n in range(count)]))
    report = dict(field.split("=") for field in wine.run(probe, "choosing", *paths).check().text.split())
    assert (report["result"], report["linear"]) == ("0", "1"), report


@pytest.mark.parametrize("requirement, result", [("absent:0", INVALID_DATA), ("absent:7", 0), ("setp:", INVALID_DATA),
                                                 ("a:1:2", INVALID_DATA), ("setp:12x", INVALID_ARGUMENT)])
def test_requirements(wine, probe, requirement, result):
    judge_table(wine, probe, {requirement: (control_file(OFFERS), {"result": result, "selected": None})},
                "control", requirement)


def package_with(storage, **changes):
    return update_package([dataclasses.replace(PackedFile.of("a", TEXT, storage), **changes)])


def package_of_record(record, after_records=b""):
    directory = bz2.compress(struct.pack("<HH", 1, len(record)) + record + after_records)
    return cabinet({"info": directory, "data": b"x"}, UPDATE_SET_ID)


def test_package_entries(wine, probe, list_limit):
    lzma2 = PackedFile.of("a", TEXT, "lzma2").stored
    every_field = (struct.pack("<I", 0x7FF) + b"\1a\7\1b" + struct.pack("<HHHHBHB", 1, 5, 6, 0xFFFF, 2, 3, 4) + b"\2xy"
                   + struct.pack("<HHIIIIBII", 1, 0, 1, 1, 0, 0, 1, 8, 9) + b"\1\0k" + b"\1" + bytes(6) + b"\4\0pp\0p")
    judge_table(wine, probe, {
        "every field": (package_of_record(every_field),
                        {"result": 0, "kind": 1, "word_e": 0x41, "dword_j": 9, "text_p": 2, "crc": zlib.crc32(b"x")}),
        "a field cut short": (package_of_record(every_field[:-1]), {"result": END_OF_DATA}),
        "an empty record": (package_of_record(b""), {"result": INVALID_DATA}),
        "a directory that decodes to its limit": (package_of_record(every_field, bytes(list_limit - MIB)),
                                                  {"result": 0, "kind": 1}),
        "one beyond": (package_of_record(every_field, bytes(list_limit + 1)), {"result": INVALID_DATA}),
        "stored files have no CRC": (package_with("stored", crc=0), {"result": 0}),
        "a size that the data lacks": (package_with("lzma2", size=0xFFFFFFF0), {"result": INVALID_DATA}),
        "a dictionary of 4 GiB for a small file": (package_with("lzma2", stored=b"\x28" + lzma2[1:]), {"result": 0}),
        "the same in bzip2": (package_with("bzip2", size=0xFFFFFFF0), {"result": END_OF_DATA}),
        "another set id": (patched(package_with("stored"), 32, b"\0"), {"result": 0xE001F901}),
        "no data member": (cabinet({"info": b"x"}, UPDATE_SET_ID), {"result": INVALID_DATA}),
        "the older form": (b"MZ KIV7 UpdateBin 1", {"result": 0xE001003C}),
        "a program": (b"MZ\x90\0", {"result": INVALID_DATA}),
        "nothing": (b"", {"result": INVALID_DATA}),
    }, "package")


def test_damaged_files_are_survived(wine, probe):
    package = update_package([PackedFile.of(storage, TEXT[:300], storage) for storage in STORAGES])
    record = OFFERS[0].record()
    for kind, files in [("package", damaged(package, 400)), ("control", damaged(control_file(OFFERS), 100)),
                        ("package", map(package_of_record, damaged(PackedFile.of("a", b"x").record(), 200))),
                        ("control", (listing(b"a 1\n", bad) for bad in damaged(record, 200)))]:
        assert any(report["result"] != 0 for report in judge(wine, probe, files, kind))


@pytest.fixture
def extract(wine, probe, tmp_path):
    def run(files):
        (tmp_path / "package").write_bytes(update_package(files))
        code = wine.run(probe, "extract", tmp_path / "package", tmp_path / "new" / "folder").code
        return code, {path.name: path.read_bytes() for path in tmp_path.rglob("*")
                      if path.is_file() and path.name != "package"}

    return run


def test_every_storage_ends_as_the_right_file(extract):
    content = TEXT * 700 + random.Random(1).randbytes(50_000)
    files = [PackedFile.of(storage, content, storage) for storage in STORAGES] + [PackedFile.of("émpty", b"")]
    assert extract(files) == (0, dict.fromkeys(STORAGES, content) | {"émpty": b""})


def test_replaced_files_are_kept_and_a_bad_entry_replaces_nothing(extract):
    for version in (b"1", b"2"):
        extract([PackedFile.of("a", version)])
    bad = dataclasses.replace(PackedFile.of("a", TEXT), crc=0)
    homeless = PackedFile.of("no folder\\c", b"c")
    assert extract([bad, homeless, PackedFile.of("b", b"b")]) == (INVALID_DATA, {"a": b"2", "a.old": b"1", "b": b"b"})
    assert extract([PackedFile.of("a", b"3")]) == (0, {"a": b"3", "a.old": b"2", "a.old.old": b"1", "b": b"b"})


@pytest.mark.parametrize("name", [name for _, name in grouped("unfit files")] +
                         ["..\\x", "a/../../x", "C:\\x", "\\x", "x\0y", "sub.\\x", "nul\\x"])
def test_a_hostile_name_writes_nothing(extract, name):
    assert extract([PackedFile.of("good", b"1"), PackedFile.of(name, b"2")]) == (INVALID_DATA, {})


def test_a_package_that_names_one_file_twice_writes_nothing_and_others_unpack(extract):
    for earlier, later in CASES["one file"]:
        assert extract([PackedFile.of(earlier, b"1"), PackedFile.of("b", b"b"), PackedFile.of(later, b"2")]) == (
            INVALID_DATA, {}), (earlier, later)
    for name in CASES["fit files"]:
        assert extract([PackedFile.of(name, b"fit")])[1][name] == b"fit", name
    for pair in (pair for pair in CASES["two files"] if not any("\\" in name for name in pair)):
        code, files = extract([PackedFile.of(name, name.encode("utf-8")) for name in pair])
        assert (code, [files[name] for name in pair]) == (0, [name.encode("utf-8") for name in pair]), pair


def test_named_packages_are_each_unpacked_once_and_all_or_none(wine, probe, tmp_path):
    (tmp_path / "p1").write_bytes(update_package([PackedFile.of("a", b"1")]))
    (tmp_path / "p2").write_bytes(update_package([PackedFile.of("b", b"2")]))
    target = tmp_path / "out"
    assert wine.run(probe, "unpack", tmp_path, target, "p1", "p1", "P1", ".\\p1", "p2").code == 0
    assert {path.name: path.read_bytes() for path in target.iterdir()} == {"a": b"1", "b": b"2"}
    assert wine.run(probe, "unpack", tmp_path, target, "missing", "p2").code == 0xE001003D
    assert {path.name for path in target.iterdir()} == {"a", "b"}


def zeros(name, size, storage, dictionary_property=None):
    """A file of `size` zero bytes, packed quickly however large. An LZMA2 file may ask for a dictionary of its choice."""
    compressor = (bz2.BZ2Compressor() if storage == "bzip2" else
                  lzma.LZMACompressor(lzma.FORMAT_RAW, filters=[{"id": lzma.FILTER_LZMA2, "preset": 0,
                                                                 "dict_size": 1 << 20}]))
    piece, crc, stored = bytes(MIB), 0, []
    for _ in range(size // MIB):
        stored.append(compressor.compress(piece))
        crc = zlib.crc32(piece, crc)
    stored = b"".join(stored) + compressor.flush()
    flags, property_byte = (0x800, bytes([dictionary_property or 0x10])) if storage == "lzma2" else (0, b"")
    return PackedFile(name, property_byte + stored, size, crc, flags)


def crc_of_file(path):
    crc = 0
    with open(path, "rb") as file:
        while piece := file.read(16 * MIB):
            crc = zlib.crc32(piece, crc)
    return crc


def test_a_file_of_any_size_is_decoded_in_little_memory(wine, probe, tmp_path):
    """Half a gibibyte of each kind, one of them asking for a dictionary of 4 GiB, and the probe's peak stays far below
    either."""
    files = [zeros("a.bin", 512 * MIB, "bzip2"), zeros("b.bin", 512 * MIB, "lzma2", dictionary_property=40)]
    (tmp_path / "package").write_bytes(update_package(files))
    result = wine.run(probe, "extract", tmp_path / "package", tmp_path / "out").check()
    assert int(result.text) < 128 * MIB
    assert {path.name: crc_of_file(path) for path in (tmp_path / "out").iterdir()} == {
        file.name: file.crc for file in files}


def test_what_a_package_decodes_to_is_counted_as_it_is_written(wine, probe):
    files = [PackedFile.of(f"{number}.bin", bytes([number]) * MIB, storage)
             for number, storage in enumerate(["stored", "bzip2", "lzma2"])]
    assert len(files[0].stored) == MIB
    reports = judge(wine, probe, [update_package(files)], "package", str(2 * MIB + MIB // 2))
    assert reports[0]["result"] == TOO_LARGE
    assert reports[0]["crc"] == zlib.crc32(bytes([1]) * MIB)
    assert reports[0]["decoded"] == MIB // 2


def test_a_package_that_its_bounds_cannot_hold_writes_nothing(extract, wine, probe, tmp_path):
    """More than any real package, or than the disk can take: refused before any file is written or moved aside."""
    assert extract([PackedFile.of("a", b"1")]) == (0, {"a": b"1"})
    declared = [dataclasses.replace(PackedFile.of(name, b"2"), size=0x80000000) for name in ("a", "b")]
    assert extract(declared) == (TOO_LARGE, {"a": b"1"})

    disk, files = tmp_path / "disk", [zeros("a.bin", 2 * MIB, "bzip2"), zeros("b.bin", 7 * MIB, "lzma2")]
    disk.mkdir()
    with small_disk(disk, 8 * MIB):
        for package, code, written in [(files, DISK_FULL, {}), (files[:1], 0, {"a.bin": files[0].crc})]:
            (tmp_path / "package").write_bytes(update_package(package))
            assert wine.run(probe, "extract", tmp_path / "package", disk).code == code
            assert {path.name: crc_of_file(path) for path in disk.iterdir()} == written


def test_a_directory_is_read_in_little_memory(wine, probe, tmp_path):
    """What follows its records is decoded and dropped as it comes, however many bytes it takes in the package."""
    file = PackedFile.of("a", b"1")
    directory = struct.pack("<HH", 1, len(file.record())) + file.record() + random.Random(2).randbytes(32 * MIB)
    (tmp_path / "package").write_bytes(cabinet({"info": bz2.compress(directory), "data": file.stored}, UPDATE_SET_ID))
    result = wine.run(probe, "extract", tmp_path / "package", tmp_path / "out").check()
    assert int(result.text) < 32 * MIB
    assert (tmp_path / "out" / "a").read_bytes() == b"1"


def test_a_directory_of_many_short_entries_takes_a_small_multiple_of_its_size(wine, probe, tmp_path):
    """As many entries as a directory counts, each as short as it can be but for its name (docs/security.md). Each
    entry took eight text fields of its own, 18 times the directory in all."""
    files = [PackedFile(f"{number:04x}", b"", 0, 0, 0) for number in range(0xFFFF)]
    directory = struct.pack("<H", len(files)) + b"".join(struct.pack("<H", len(file.record())) + file.record()
                                                          for file in files)
    (tmp_path / "package").write_bytes(cabinet({"info": bz2.compress(directory), "data": b"x"}, UPDATE_SET_ID))
    multiple = int(wine.run(probe, "directory", tmp_path / "package").check().text) / len(directory)
    assert multiple <= 10, multiple


def test_the_decoders_together_stay_within_their_bound(wine, probe, build, tmp_path):
    """Twice as many files as the bound holds decoders of the largest dictionary: they are decoded at once, but no more of
    them than the bound holds."""
    dictionary, bound = (int(build.settings[name]) for name in ("KIV_UPDATE_PACKAGE_DICTIONARY_LIMIT",
                                                          "KIV_UPDATE_PACKAGE_DECODE_MEMORY_LIMIT"))
    files = [zeros(f"{number}.bin", dictionary, "lzma2", dictionary_property=40)
             for number in range(2 * bound // dictionary)]
    (tmp_path / "package").write_bytes(update_package(files))
    result = wine.run(probe, "extract", tmp_path / "package", tmp_path / "out").check()
    assert int(result.text) < bound + 32 * MIB  # The decoders, and room for the rest.
    if os.cpu_count() >= 4:
        assert int(result.text) > 2 * dictionary
    assert {path.name: crc_of_file(path) for path in (tmp_path / "out").iterdir()} == {
        file.name: file.crc for file in files}
