"""Signed programs and libraries, catalogs, and file versions."""

import hashlib
import io
import shutil
import struct
import zipfile

import pytest
from cryptography.hazmat.primitives import hashes, serialization

from tests.formats.trust.signature import pkcs7
from tests.formats.trust.signed_files.verdicts import (ACCEPTED, END_OF_DATA, INVALID_DATA, MALFORMED_FILE,
                                                       MALFORMED_SIGNATURE, MISMATCH, NOT_FOUND, UNSIGNED, UNSUPPORTED,
                                                       UNTRUSTED, refused)
from tests.support.cases import damaged, flipped, judge, judge_table, patched
from tools.certificates import AUTHORITY, CODE_SIGNING, Identity

# From the start of the NT headers.
SECTION_COUNT, MAGIC, CHECKSUM, RESOURCES, TABLE, SECTIONS = 6, 24, 88, 136, 152, 248
RAW_START, SECTION_SIZE = 20, 40


def word(file, offset):
    return struct.unpack_from("<I", file, offset)[0]


def field(file, offset):
    return word(file, 0x3C) + offset


def table_of(file):
    return struct.unpack_from("<II", file, field(file, TABLE))


def with_table(file, offset, size):
    return patched(file, field(file, TABLE), struct.pack("<II", offset, size))


def code_of(file):
    return word(file, field(file, SECTIONS + RAW_START))


def small_image(plus=False):
    """Headers and one section."""
    optional = bytearray(240 if plus else 224)
    struct.pack_into("<H", optional, 0, 0x20B if plus else 0x10B)
    struct.pack_into("<II16xII", optional, 32, 4096, 512, 8192, 512)
    struct.pack_into("<I", optional, len(optional) - 132, 16)
    headers = struct.pack("<2s58xI4sHH12xHH", b"MZ", 64, b"PE", 0x8664 if plus else 0x14C, 1, len(optional), 0x2002)
    section = struct.pack("<8s4I16x", b".text", 512, 4096, 512, 512)
    return (headers + optional + section).ljust(512, b"\0") + bytes(range(256)) * 2


def chained(signer, issuer, folder):
    """The signer, whose signatures then carry the issuer's certificate too."""
    (folder / "chain.pem").write_bytes(signer.certificate.read_bytes() + issuer.certificate.read_bytes())
    return Identity(folder / "chain.pem", signer.key)


def children(der):
    """The content of a DER element, split into elements."""
    def measure(data):
        count = data[1] & 0x7F if data[1] & 0x80 else 0
        return 2 + count, 2 + count + (int.from_bytes(data[2:2 + count], "big") if count else data[1])

    rest = der[slice(*measure(der))]
    while rest:
        yield rest[:measure(rest)[1]]
        rest = rest[measure(rest)[1]:]


@pytest.fixture(scope="module")
def plain(build):
    return (build.tests / "scanning_core.dll").read_bytes()


@pytest.fixture(scope="module")
def signed(sign, plain):
    return sign(plain)


@pytest.fixture
def core(fresh_wine, build):
    """Installs the scanning core, and gives a function that tells it of a certificate."""
    folder = fresh_wine.drive_c / "product"
    folder.mkdir()
    shutil.copy(build.tests / "scanning_core.dll", folder / "kivclitx.dll")
    fresh_wine.builtin("reg", "add", r"HKLM\Software\Wow6432Node\Kiv\Kiv2014", "/v", "KivDir", "/d", r"C:\product", "/f")

    def know(identity, flags=1, traits=0x20):
        digest = identity.load_certificate().fingerprint(hashes.SHA256())
        (folder / "known").write_bytes(digest + struct.pack("<36xI16xB", flags, traits))

    return know


def test_sound_files_of_a_pinned_signer_are_accepted(wine, probe, sign, plain, signed):
    start, _ = table_of(signed)
    checksum, entry = field(signed, CHECKSUM), field(signed, TABLE)
    digest = hashlib.sha256(signed[:checksum] + signed[checksum + 4:entry] + signed[entry + 8:start]).hexdigest()
    judge_table(wine, probe, {
        "SHA-256": (signed, ACCEPTED | {"chain": 1, "digest": "x" + digest, "zip": 0}),
        "SHA-1": (sign(plain, "sha1"), ACCEPTED),
        "another checksum": (flipped(signed, checksum), ACCEPTED),
        "data behind the sections, of odd length": (sign(small_image() + b"odd"), ACCEPTED),
        "PE32+": (sign(small_image(plus=True)), ACCEPTED),
    })


def test_all_else_is_refused(wine, probe, sign, plain, signed, stranger, build, tmp_path):
    pinned = Identity.at(build.keys / "signer")
    issued = chained(Identity.create(tmp_path / "issued", "Issued", CODE_SIGNING, pinned), pinned, tmp_path)
    start, size = table_of(signed)
    [_, wrapper] = children(signed[start + 8:])
    *_, signers = children(next(children(wrapper)))
    *_, signature, stamps = children(next(children(signers)))
    judge_table(wine, probe, {
        "unsigned": (plain, UNSIGNED),
        "no time stamp": (sign(plain, time_stamper=None), UNTRUSTED),
        "not pinned": (sign(plain, signer=stranger), UNTRUSTED),
        "only the issuer pinned": (sign(plain, signer=issued), UNTRUSTED | {"chain": 2}),
        "a byte of a section": (flipped(signed, code_of(signed)), refused(MISMATCH)),
        "a byte of the headers": (flipped(signed, field(signed, CHECKSUM) + 4), refused(MISMATCH)),
        "a byte of the signature": (flipped(signed, signed.index(signature) + 99), refused(MISMATCH)),
        "a byte of the time stamp": (flipped(signed, signed.index(stamps) + len(stamps) - 1), refused(MISMATCH)),
        "a table beyond the file": (with_table(signed, len(signed), size), UNSIGNED),
        "another type of certificate": (patched(signed, start + 6, b"\3"), {"verdict": MALFORMED_SIGNATURE}),
        "256 sections": (patched(signed, field(signed, SECTION_COUNT), b"\0\1"), {"verdict": MALFORMED_FILE}),
        "a DOS program": (patched(signed, field(signed, MAGIC), b"\0\0"), {"verdict": UNSUPPORTED}),
        "headers beyond the file": (signed[:64], {"verdict": UNSUPPORTED}),
        "a bare signature": (signed[start + 8:], {"verdict": UNSUPPORTED}),
        "empty": (b"", {"verdict": UNSUPPORTED}),
    })


def test_the_table_ends_the_file_and_holds_the_signature(wine, probe, signed):
    start, size = table_of(signed)
    code = code_of(signed)
    moved = with_table(signed[:code] + signed[start:] + signed[code:start], code, size)
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w") as members:
        members.writestr("hidden.txt", "something")
    padded = archive.getvalue().ljust(256, b"\0")
    genuine, forged = judge(wine, probe, [signed, moved])
    assert forged["digest"] == genuine["digest"]
    judge_table(wine, probe, {
        "moved onto the code": (moved, refused(INVALID_DATA)),
        "something after it": (signed + bytes(8), refused(INVALID_DATA)),
        "longer than the file": (with_table(signed, start, size + 8), refused(INVALID_DATA)),
        "shorter than the signature": (with_table(signed, start, 16), refused(INVALID_DATA)),
        "an archive inside it": (with_table(signed + padded, start, size + len(padded)), ACCEPTED | {"zip": 1}),
    })


def test_a_catalog_was_signed_as_one_and_ends_with_its_signature(wine, probe, signed, build):
    pinned = Identity.at(build.keys / "signer")
    certificate = pinned.load_certificate()
    signer = pkcs7.Party("", key=pinned.load_key())
    signer.issuer_and_serial = lambda: pkcs7.sequence(certificate.issuer.public_bytes(),
                                                      pkcs7.integer(certificate.serial_number))
    trusted = pkcs7.sequence(pkcs7.oid("1.3.6.1.4.1.311.12.1.1"))
    info = pkcs7.signer_info(signer, trusted, pkcs7.TRUST_LIST,
                             stamps=lambda value: [pkcs7.token(pkcs7.Party("Clock"), value)])
    catalog = pkcs7.content_info(pkcs7.TRUST_LIST, pkcs7.sequence(trusted),
                                 [certificate.public_bytes(serialization.Encoding.DER)], [info])

    [outer_type, wrapper] = children(signed[table_of(signed)[0] + 8:])
    version, digests, content, *rest = children(next(children(wrapper)))
    content = pkcs7.sequence(pkcs7.oid(pkcs7.TRUST_LIST), list(children(content))[1])
    relabelled = pkcs7.sequence(outer_type, pkcs7.element(0xA0, pkcs7.sequence(version, digests, content, *rest)))
    judge_table(wine, probe, {
        "genuine": (catalog, ACCEPTED),
        "padded": (catalog + bytes(70_000), ACCEPTED),
        "something after it": (catalog + bytes(70_000) + b"x", refused(INVALID_DATA)),
        "a byte of the list": (flipped(catalog, catalog.index(trusted) + len(trusted) - 1), refused(MISMATCH)),
        "a library's signature, relabelled": (relabelled, refused(MISMATCH)),
    })


def test_the_scanning_core_judges_signers_that_are_not_pinned(fresh_wine, probe, sign, stranger, core, tmp_path):
    authority = Identity.create(tmp_path / "authority", "Authority", AUTHORITY)
    issued = Identity.create(tmp_path / "issued", "Issued", CODE_SIGNING, authority)
    file = sign(small_image(), signer=chained(issued, authority, tmp_path))
    asked = {"core": "init find free release"}
    judge_table(fresh_wine, probe, {"a core that does not start": (file, UNTRUSTED | {"core": "init"})})
    core(issued)
    judge_table(fresh_wine, probe, {
        "with an issuer": (file, ACCEPTED | asked | {"chain": 2}),
        "unknown": (sign(small_image(), signer=stranger), UNTRUSTED | {"core": "init find release"}),
        "pinned": (sign(small_image()), ACCEPTED | {"core": None}),
        "changed": (flipped(file, 600), refused(MISMATCH) | {"core": None}),
    })
    for flags, traits in (0, 0x20), (9, 0x20), (1, 0xDF):
        core(issued, flags, traits)
        judge_table(fresh_wine, probe, {f"{flags}, {traits}": (file, UNTRUSTED | asked)})
    core(authority)
    judge_table(fresh_wine, probe, {"only the issuer known": (file, UNTRUSTED)})


def resources_of(file):
    """Where the resource directory lies in the file."""
    address = word(file, field(file, RESOURCES))
    header = next(offset for offset in range(field(file, SECTIONS), code_of(file), SECTION_SIZE)
                  if word(file, offset + 12) == address)
    return word(file, header + RAW_START)


def test_file_versions(wine, probe, plain, build):
    version = {"version": "{KIV_VERSION_MAJOR}.{KIV_VERSION_MINOR}.0.345".format(**build.settings)}
    key = "VS_VERSION_INFO".encode("utf-16-le")
    root, block = resources_of(plain), plain.index(key) - 6
    first_target, data_entry = root + 20, root + 3 * 24
    judge_table(wine, probe, {
        "as linked": (plain, version),
        "in lower case": (plain.replace(key, key.lower()), version),
        "no resources": (small_image(), {"version": NOT_FOUND}),
        "another key": (flipped(plain, block + 6), {"version": NOT_FOUND}),
        "a short value": (patched(plain, block + 2, b"\x30"), {"version": INVALID_DATA}),
        "a block longer than the resource": (patched(plain, block, b"\xFF\xFF"), {"version": INVALID_DATA}),
        "a directory in itself": (patched(plain, first_target, b"\0\0\0\x80"), {"version": MALFORMED_FILE}),
        "600 entries": (patched(plain, root + 12, struct.pack("<HH", 300, 300)), {"version": MALFORMED_FILE}),
        "a size of 4 GiB": (patched(plain, data_entry + 4, b"\xFF" * 4), {"version": END_OF_DATA}),
    })


def test_damage_is_survived_and_never_accepted_where_it_is_signed(wine, probe, sign, plain):
    file = sign(small_image())
    start, _ = table_of(file)
    checksum = field(file, CHECKSUM)

    def covered(copy):
        return copy[:checksum] + copy[checksum + 4:start]

    copies = [*damaged(file, 1000), *damaged(file, 500, range(400))]
    reports = judge(wine, probe, copies)
    assert len({report["verdict"] for report in reports}) > 5
    assert all(covered(copy) == covered(file) for copy, report in zip(copies, reports) if report["verdict"] == 0)

    root = resources_of(plain)
    reports = judge(wine, probe, damaged(plain, 200, range(root, root + 180)))
    assert len({report["version"] for report in reports}) > 3
