"""Signed Windows Installer packages."""

import random
import subprocess

import pytest

from tests.formats.trust.signed_files import compound
from tests.formats.trust.signed_files.compound import (CHILD, CLASS_ID, END, LEFT, MODIFIED, SIGNATURE, SIZE, START,
                                                       TYPE)
from tests.formats.trust.signed_files.verdicts import (ACCEPTED, END_OF_DATA, INVALID_DATA, MISMATCH, NOT_SIGNED,
                                                       UNSIGNED, UNTRUSTED, refused)
from tests.support.cases import damaged, flipped, judge, judge_table, patched

MALFORMED, NO_SUCH_ENTRY, READ_FAULT = 0xA0018FD3, 0xE0010015, 0xE0010042

STREAMS = {f"S{size}": random.Random(size).randbytes(size) for size in (100, 4095, 4096, 5000)}
MEMBERS = {"AB": {"x": b"in AB", "Inner": {"y": b"deeper"}}, **STREAMS, "A": {"x": b"in A"},
           "Empty": {}, "Nothing": b""}

PRODUCT = """<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
<Product Id="*" Name="Sample" Language="1033" Version="1.0.0" Manufacturer="Maker"
         UpgradeCode="0C5B6F1E-3C0A-4B55-9E54-0A6D3E1F7A21">
<Package InstallerVersion="200"/>{}<Directory Id="TARGETDIR" Name="SourceDir"/>
</Product></Wix>"""


def wixl(folder, streams):
    for name, content in streams.items():
        (folder / name).write_bytes(content)
    (folder / "p.wxs").write_text(PRODUCT.format("".join(f'<Binary Id="{n}" SourceFile="{n}"/>' for n in streams)))
    subprocess.run(["wixl", "-o", "p.msi", "p.wxs"], cwd=folder, check=True)
    return (folder / "p.msi").read_bytes()


@pytest.fixture(scope="module")
def signature(sign):
    """Of MEMBERS. Only the stream is taken: osslsigncode spoils the links of nested storages as it writes them."""
    signed = sign(compound.write(MEMBERS))
    start = signed.index(bytes.fromhex("06092A864886F70D010702")) - 4
    return {SIGNATURE: signed[start:start + 4 + int.from_bytes(signed[start + 2:start + 4], "big")]}


@pytest.fixture(scope="module")
def package(signature):
    return compound.Compound(compound.write(MEMBERS | signature))


def test_a_real_package_is_accepted_until_a_stream_changes(wine, probe, sign, stranger, tmp_path):
    plain = wixl(tmp_path, STREAMS)
    signed = sign(plain)
    judge_table(wine, probe, {
        "SHA-256": (signed, ACCEPTED),
        "SHA-1": (sign(plain, "sha1"), ACCEPTED),
        "unsigned": (plain, UNSIGNED),
        "no time stamp": (sign(plain, time_stamper=None), UNTRUSTED),
        "not pinned": (sign(plain, signer=stranger), UNTRUSTED),
        **{name: (flipped(signed, signed.index(content[-16:]) + 15), refused(MISMATCH))
           for name, content in STREAMS.items()},
    })


def test_a_package_too_large_for_the_sector_list_of_its_header(wine, probe, sign, tmp_path):
    content = random.Random(0).randbytes(16 << 20)
    signed = sign(wixl(tmp_path, {"Large": content}))
    judge_table(wine, probe, {"intact": (signed, ACCEPTED),
                              "changed": (flipped(signed, signed.index(content[-16:])), refused(MISMATCH))})


def test_what_the_digest_covers(wine, probe, signature, package):
    judge_table(wine, probe, {
        "storages, one of them empty": (package.file, ACCEPTED),
        "sectors of 4,096 bytes": (compound.write(MEMBERS | signature, shift=12), ACCEPTED),
        "a stream's time": (package.with_field("S100", MODIFIED, 1), ACCEPTED),
        "a name, in the same order": (patched(package.file, package.entries["S5000"] + 8, b"1"), ACCEPTED),
        "a name, in another order": (patched(package.file, package.entries["S5000"], b"R"), refused(MISMATCH)),
        "a stream of an inner storage": (package.file.replace(b"deeper", b"Deeper"), refused(MISMATCH)),
        **{f"the class of {name}": (package.with_field(name, CLASS_ID, 0), refused(MISMATCH))
           for name in ("Root Entry", "Inner", "Empty")},
        "a signature's name cut short": (patched(package.file, package.entries[SIGNATURE] + 32, b"\0"),
                                         {"open": 0, "integrity": NOT_SIGNED}),
    })


def test_broken_structures_end_with_an_error(wine, probe, package):
    stream = package.chain(package.field("S5000", START))
    directory = package.chain(package.word(48))
    mini_stream = package.chain(package.field("Root Entry", START))
    judge_table(wine, probe, {
        "a header cut short": (package.file[:75], {"open": MALFORMED}),
        **{f"sector shift {shift}": (patched(package.file, 30, bytes([shift])), {"open": MALFORMED})
           for shift in (6, 13, 41)},
        **{f"mini shift {shift}": (patched(package.file, 32, bytes([shift])), {"open": MALFORMED})
           for shift in (10, 38)},
        "a looping list of FAT sectors": (patched(package.with_word(68, 1), 3 * 512 - 4, b"\1\0\0\0"),
                                          {"open": MALFORMED}),
        "a looping directory": (package.with_word(package.link(directory[-1]), directory[1]), {"open": MALFORMED}),
        "a second root": (patched(package.file, package.entries["A"] + TYPE, b"\5"), {"open": INVALID_DATA}),
        "no root": (patched(package.file, package.entries["Root Entry"] + TYPE, b"\1"), {"open": INVALID_DATA}),
        "a signature larger than the file": (package.with_field(SIGNATURE, SIZE, 0xFFFFFFF0), {"open": MALFORMED}),
        "a looping mini stream": (package.with_word(package.link(mini_stream[-1]), mini_stream[0]),
                                  {"verdict": MALFORMED}),
        "a looping stream": (package.with_word(package.link(stream[3]), stream[1]), refused(MALFORMED)),
        "a chain one sector short": (package.with_word(package.link(stream[-2]), END), refused(READ_FAULT)),
        "a chain that leaves the file": (package.with_word(package.link(stream[-2]), 0x7FFFFFFF), refused(END_OF_DATA)),
        "more content than file": (package.with_field("S5000", SIZE, len(package.file)), refused(MALFORMED)),
        "a sibling met before": (package.with_field("S100", LEFT, package.names.index("S100")), refused(INVALID_DATA)),
        "a storage inside itself": (package.with_field("Inner", CHILD, package.names.index("AB")),
                                    refused(INVALID_DATA)),
        "a sibling that is not there": (package.with_field("S100", LEFT, 999), refused(INVALID_DATA)),
        "a child that is not there": (package.with_field("Inner", CHILD, 999), refused(NO_SUCH_ENTRY)),
    })


def test_the_file_does_not_decide_how_deep_the_stack_goes(wine, probe, signature):
    nested = {}
    for _ in range(50_000):
        nested = {"d": nested}
    siblings = {str(number): b"" for number in range(50_000)}
    judge_table(wine, probe, {
        "storages": (compound.write(signature | nested, shift=12), refused(MISMATCH)),
        "siblings": (compound.write(signature | siblings, shift=12), refused(MISMATCH)),
    })


def test_damage_is_survived(wine, probe, package):
    tables = [*range(8, 84), *range(package.link(0), package.link(0) + 200),
              *range(512 * (package.word(60) + 1), 512 * (package.word(60) + 2)),
              *(entry + field for entry in package.entries.values() for field in (*range(64, 80), *range(START, 124)))]
    reports = judge(wine, probe, damaged(package.file, 400, tables))
    assert len({report["verdict"] for report in reports}) > 4
