"""Signed cabinets."""

import random
import struct
import subprocess

import pytest

from tests.formats.trust.signed_files.verdicts import (ACCEPTED, END_OF_DATA, INVALID_DATA, MISMATCH, NOT_SIGNED,
                                                       UNSIGNED, UNTRUSTED, refused)
from tests.support.cases import damaged, flipped, judge, judge_table, patched

CABINET_SIZE, FLAGS, SET_ID, DATA_SIZE, DESCRIPTOR_SIZE, SIGNATURE_OFFSET, SIGNATURE_SIZE = 8, 30, 32, 40, 42, 44, 48
HEADER_END = 60


def gcab(folder, member, *options):
    (folder / "member.bin").write_bytes(member)
    subprocess.run(["gcab", "-c", *options, "files.cab", "member.bin"], cwd=folder, check=True)
    return (folder / "files.cab").read_bytes()


def with_word(file, offset, value):
    return patched(file, offset, struct.pack("<I", value))


@pytest.fixture
def cabinet(sign, tmp_path):
    return sign(gcab(tmp_path, random.Random(0).randbytes(5000)))


def test_a_real_cabinet_is_accepted_until_it_changes(wine, probe, sign, stranger, tmp_path):
    member = random.Random(0).randbytes(600_000)
    plain = gcab(tmp_path, member)
    signed = sign(plain)
    judge_table(wine, probe, {
        "SHA-256": (signed, ACCEPTED),
        "compressed, SHA-1": (sign(gcab(tmp_path, bytes(9000), "-z"), "sha1"), ACCEPTED),
        "unsigned": (plain, UNSIGNED),
        "no time stamp": (sign(plain, time_stamper=None), UNTRUSTED),
        "not pinned": (sign(plain, signer=stranger), UNTRUSTED),
        "a member's first byte": (flipped(signed, signed.index(member[:16])), refused(MISMATCH)),
        "its last": (flipped(signed, signed.index(member[-16:]) + 15), refused(MISMATCH)),
        "its name": (signed.replace(b"member.bin", b"member.exe"), refused(MISMATCH)),
        "the set": (flipped(signed, SET_ID), refused(MISMATCH)),
        "the reserved word": (flipped(signed, 4), ACCEPTED),
    })


def test_the_signature_lies_behind_the_cabinet_and_ends_the_file(wine, probe, cabinet):
    [end] = struct.unpack_from("<I", cabinet, CABINET_SIZE)
    moved = cabinet[:200] + cabinet[end:] + cabinet[200:end]
    judge_table(wine, probe, {
        "moved into the data": (with_word(moved, SIGNATURE_OFFSET, 200), refused(INVALID_DATA)),
        "something after it": (cabinet + b"more", refused(INVALID_DATA)),
        "past the end": (cabinet[:-1], {"open": END_OF_DATA}),
        "a size that wraps": (with_word(cabinet, SIGNATURE_SIZE, 0xFFFFFFFF), {"open": END_OF_DATA}),
        "at offset 0": (with_word(cabinet, SIGNATURE_OFFSET, 0), {"open": NOT_SIGNED}),
    })


def test_headers(wine, probe, cabinet):
    judge_table(wine, probe, {
        "another kind of reserve": (patched(cabinet, DESCRIPTOR_SIZE, b"\x0C"), UNSIGNED),
        "a reserve too small for its parts": (patched(cabinet, DATA_SIZE, b"\x08"), {"open": INVALID_DATA}),
        "nothing after the header": (cabinet[:HEADER_END], {"open": END_OF_DATA}),
        "a header longer than the cabinet": (with_word(cabinet, CABINET_SIZE, HEADER_END - 1), {"open": INVALID_DATA}),
        "names without end": (patched(cabinet[:HEADER_END], FLAGS, b"\7") + b"a\0b\0c\0d", {"open": END_OF_DATA}),
    })


def test_damage_is_survived(wine, probe, cabinet):
    reports = judge(wine, probe, damaged(cabinet, 300, range(4, 100)))
    assert len({report["verdict"] for report in reports}) > 3
