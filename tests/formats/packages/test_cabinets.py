"""Cabinets: gcab's are read, and ours are accepted by cabextract."""

import random
import struct
import subprocess
import zlib

import pytest

from tests.support.cases import damaged, judge, judge_table, patched
from tools.packages import cabinet

INVALID_ARGUMENT, INVALID_DATA, NOT_SUPPORTED, END_OF_DATA = 0xE0010002, 0xE0010045, 0xE0010054, 0xE001018B
MEMBERS = {"empty": b"", "small.txt": b"some text", "large.bin": random.Random(1).randbytes(150_000)}


@pytest.fixture
def sources(tmp_path):
    for name, content in MEMBERS.items():
        (tmp_path / name).write_bytes(content)
    return tmp_path


def gcab(folder, *options):
    subprocess.run(["gcab", "-c", *options, "made.cab", *MEMBERS], cwd=folder, check=True)
    return (folder / "made.cab").read_bytes()


def test_stored_cabinets_are_read_and_others_refused(wine, probe, sources):
    good = gcab(sources)
    thirds = [content[len(content) // 3:][:len(content) // 3] for content in MEMBERS.values()]
    crcs = "".join(f"{zlib.crc32(whole)}/{zlib.crc32(third)} " for whole, third in zip(MEMBERS.values(), thirds))
    second_member = 36 + 8 + 16 + len("empty\0")
    judge_table(wine, probe, {
        "gcab's": (good, {"result": 0, "members": crcs}),
        "the packer's": (cabinet(MEMBERS), {"result": 0, "members": crcs}),
        "compressed": (gcab(sources, "-z"), {"result": NOT_SUPPORTED}),
        "no cabinet": (patched(good, 0, b"XSCF"), {"result": INVALID_DATA}),
        "another version": (patched(good, 24, b"\2"), {"result": NOT_SUPPORTED}),
        "one of a set": (patched(good, 30, b"\2"), {"result": NOT_SUPPORTED}),
        "cut in its data": (good[:-1], {"result": END_OF_DATA}),
        "a size of 4 GiB": (patched(good, second_member, b"\xff" * 4), {"result": END_OF_DATA}),
        "an offset that wraps": (patched(good, second_member + 4, b"\xff" * 4), {"result": END_OF_DATA}),
        "a missing folder": (patched(good, second_member + 8, b"\1"), {"result": INVALID_DATA}),
        "a name that leaves": (cabinet({"..\\x": b"x"}), {"result": INVALID_DATA}),
        "members that all span one folder": (spanning(2000, 1 << 20), {"result": INVALID_DATA}),
    }, "cabinet")


def spanning(count, size):
    """A cabinet of `size` bytes of data in one folder, and `count` members that each hold all of them."""
    members = cabinet({f"m{number}": b"" for number in range(count)} | {"all": bytes(size)})
    table_at, member = 36 + 8, struct.Struct("<II")
    entry_size = 16
    at = table_at
    copy = bytearray(members)
    for number in range(count):
        member.pack_into(copy, at, size, 0)
        at += entry_size + len(f"m{number}") + 1
    return bytes(copy)


def test_the_most_members_a_cabinet_holds_are_each_found(wine, probe):
    members = {f"Member{number}": number.to_bytes(4, "little") for number in range(0xFFFF)}
    crcs = "".join(f"{zlib.crc32(content)}/{zlib.crc32(content[1:2])} " for content in members.values())
    judge_table(wine, probe, {"full": (cabinet(members), {"result": 0, "members": crcs})}, "cabinet")


def test_damaged_cabinets_are_survived(wine, probe):
    good = cabinet({"a": b"x" * 40_000, "b": b"y"})
    reports = judge(wine, probe, damaged(good, 500, range(100)), "cabinet")
    assert {0, INVALID_DATA, END_OF_DATA} <= {report["result"] for report in reports}


def test_cabextract_reads_what_we_write(wine, probe, sources):
    (sources / "日本").mkdir()
    target = sources / "日本" / "100%s.cab"
    files = [word for name in ["missing", *MEMBERS] for word in (sources / name, f"logs\\{name}")]
    wine.run(probe, "pack", target, *files).check()
    subprocess.run(["cabextract", "-d", sources / "out", target], check=True)
    assert {path.name: path.read_bytes() for path in (sources / "out/logs").iterdir()} == MEMBERS
    assert not list(wine.drive_c.rglob("CabTemp*"))


def test_a_cabinet_that_cannot_be_written_is_a_failure(wine, probe, sources):
    path_not_found = 0xE001003E
    for target, code in [("bare.cab", INVALID_ARGUMENT), (sources / "ab", INVALID_ARGUMENT),
                         (sources / "missing" / "a.cab", path_not_found)]:
        assert wine.run(probe, "pack", target, sources / "small.txt", "small.txt").code == code
