"""The structure of a signature, its chains, its signer and its time stamps."""

import hashlib
from dataclasses import replace

import pytest
from cryptography.hazmat.primitives.asymmetric import ec

from tests.formats.trust.signature import pkcs7
from tests.formats.trust.signature.pkcs7 import Party, attribute, countersignature, element, integer, sequence, token
from tests.support.cases import damaged, flipped, judge, judge_table

UNKNOWN_DIGEST, MISMATCH, MALFORMED, BAD_CERTIFICATE, BAD_ALGORITHM = (0xA0018F00 + n for n in b"\xA4\xA6\xA7\xA9\xAA")
INVALID_ARGUMENT, NOT_FOUND = 0xE0010002, 0xE001004C
SOUND = {"parse": 0, "stamp": 0, "signer": 0}
STAMP_TIME = (1_000_000_000 + 11_644_473_600) * 10_000_000

ROOT = Party("Root")
MIDDLE = Party("Middle", ROOT)
SIGNER = Party("Signer", MIDDLE)
STAMPER = Party("Stamper")
CERTIFICATES = [party.certificate() for party in (MIDDLE, STAMPER, SIGNER, ROOT)]
CONTENT = pkcs7.indirect_data()


def signer(party=SIGNER, content=CONTENT, content_type=pkcs7.INDIRECT, **options):
    return pkcs7.signer_info(party, content, content_type, **options)


def signature(*signers, label=pkcs7.INDIRECT, content=CONTENT, certificates=CERTIFICATES, **options):
    return pkcs7.content_info(label, content and sequence(content), certificates, signers or [signer()], **options)


def stamped(*makers):
    return signature(signer(stamps=lambda value: [make(value) for make in makers]))


def chain(*links):
    return "".join(f"O=Maker, CN={link}" for link in links)


@pytest.fixture
def probe(build):
    return build.tests / "signature_probe.exe"


def test_a_sound_signature_is_described(wine, probe):
    [report] = judge(wine, probe, [signature()])
    block = report.pop("block")
    assert (block[:7], len(block)) == ("x0001ff", 1 + 2 * 128)
    assert report == SOUND | {
        "chain": chain("Signer!", "Middle!", "Root!"), "stamp_chain": "", "find_time": 0, "get_time": NOT_FOUND,
        "indirect": 0, "digest": f"x608648016503040201x{pkcs7.FILE_DIGEST.hex()}",
        "sha256": "x" + hashlib.sha256(SIGNER.certificate()).hexdigest(), "der": "x" + SIGNER.certificate().hex(),
        "issuer": "O=Maker, CN=Middle", "serial": "0x100", "kind3": INVALID_ARGUMENT}


def test_serial_numbers_as_text(wine, probe):
    texts = {0x80000001: "0x80000001", -5: "-0x5", 0x01020A0B0C: "01:02:0a:0b:0c", -0x0102030405: " -01:02:03:04:05"}
    parties = {text: replace(SIGNER, serial=serial) for serial, text in texts.items()}
    judge_table(wine, probe, {text: (signature(signer(party), certificates=[party.certificate()]), {"serial": text})
                              for text, party in parties.items()})


def test_structure(wine, probe):
    refused = {"parse": MALFORMED}
    other = attribute("1.3.6.1.4.1.311.2.4.1", sequence())
    judge_table(wine, probe, {
        "version 3": (signature(version=integer(3)), SOUND),
        "version 2": (signature(version=integer(2)), refused),
        "a version of nine octets": (signature(version=element(0x02, bytes(8), b"\1")), refused),
        "not signed data": (signature(outer_type=pkcs7.DATA), refused),
        "a third child": (signature(after=element(0xA0)), refused),
        "unknown content": (signature(label="1.2.3"), refused),
        "no content": (signature(content=b""), refused),
        "no certificates": (signature(certificates=[]), refused),
        "no signers": (pkcs7.content_info(pkcs7.INDIRECT, sequence(CONTENT), CERTIFICATES, []), refused),
        "two signers": (signature(signer(), signer()), refused),
        "an empty certificate, which is not the end of the set":
            (signature(certificates=[*CERTIFICATES, sequence()]), {"parse": NOT_FOUND}),
        "an extended certificate": (signature(certificates=[*CERTIFICATES, element(0xA0)]), refused),
        "an attribute certificate": (signature(certificates=[element(0xA1), *CERTIFICATES]), SOUND),
        "a certificate without a version": (signature(certificates=[SIGNER.certificate(version=b"")]), SOUND),
        "an extension in place of its subject": (signature(certificates=[SIGNER.certificate(b"", element(0xA3))]),
                                     {"parse": BAD_CERTIFICATE}),
        "another attribute first": (stamped(lambda _: other, lambda value: token(STAMPER, value)), refused),
        "another attribute second": (stamped(lambda value: token(STAMPER, value), lambda _: other), SOUND),
    })


def test_signer(wine, probe):
    def without_padding(key, message, digest):
        numbers = key.private_numbers()
        block = int.from_bytes(hashlib.new(digest, message).digest(), "big")
        return pow(block, numbers.d, numbers.public_numbers.n).to_bytes(128, "big")

    large = element(0x04, bytes(200_000))
    catalog = signature(signer(content=large, content_type=pkcs7.TRUST_LIST), label=pkcs7.TRUST_LIST, content=large)
    elliptic = replace(SIGNER, key=ec.generate_private_key(ec.SECP256R1()))
    mismatch = {"signer": MISMATCH}
    judge_table(wine, probe, {
        "SHA-1": (signature(signer(digest="sha1")), SOUND),
        "a large catalog": (catalog, SOUND | {"indirect": NOT_FOUND}),
        "the same, changed near its end": (flipped(catalog, 199_000), mismatch),
        "plain data": (signature(signer(content_type=pkcs7.DATA), label=pkcs7.DATA, content=b""),
                       SOUND | {"indirect": NOT_FOUND}),
        "relabelled as a catalog": (signature(label=pkcs7.TRUST_LIST), mismatch),
        "relabelled as plain data": (signature(label=pkcs7.DATA), mismatch),
        "no content type signed": (signature(signer(content_type=None)), mismatch),
        "another file's digest": (signature(content=pkcs7.indirect_data(bytes(32))), mismatch),
        "the content digested with its header": (signature(signer(content=sequence(CONTENT))), mismatch),
        "another key": (signature(signer(replace(SIGNER, key=ROOT.key))), mismatch),
        "a bare digest under the key": (signature(signer(sign=without_padding)), mismatch),
        "no attributes": (signature(signer(attributes=b"")), {"signer": MALFORMED}),
        "an unknown digest": (signature(signer(digest_id="1.2.3")), {"signer": UNKNOWN_DIGEST}),
        "ECDSA": (signature(signer(scheme="1.2.840.10045.4.3.2")), {"signer": BAD_ALGORITHM}),
        "an elliptic key": (signature(certificates=[elliptic.certificate()]), {"signer": BAD_CERTIFICATE}),
    })


def test_chains(wine, probe):
    def among(*certificates):
        return signature(certificates=[SIGNER.certificate(), *certificates])

    names = ["Middle", *map(str, range(40))]
    long = [replace(MIDDLE, common_name=name, issuer=replace(ROOT, common_name=issuer)).certificate()
            for name, issuer in zip(names, names[1:])]
    judge_table(wine, probe, {
        "no issuer": (among(ROOT.certificate()), SOUND | {"chain": chain("Signer?")}),
        "no signer": (signature(certificates=[ROOT.certificate()]), {"parse": 0, "signer": MALFORMED, "chain": ""}),
        "an issuer's name in another string type":
            (among(MIDDLE.certificate(subject=pkcs7.name("Middle", 0x13))), {"chain": chain("Signer?")}),
        "an impostor as issuer": (among(replace(MIDDLE, key=ROOT.key).certificate()), {"signer": MISMATCH}),
        "a root that did not sign itself": (among(MIDDLE.certificate(), flipped(ROOT.certificate(), -2)),
                                            {"signer": MISMATCH, "chain": chain("Signer!", "Middle!", "Root?")}),
        "an unknown scheme": (among(MIDDLE.certificate(), ROOT.certificate(signed_with="1.2.3")),
                              {"signer": UNKNOWN_DIGEST}),
        "too long": (among(*long), {"parse": MALFORMED}),
        "a ring": (among(replace(MIDDLE, issuer=SIGNER).certificate()), SOUND | {"chain": chain("Signer!", "Middle?")}),
    })


def test_time_stamps(wine, probe):
    timed = SOUND | {"time": STAMP_TIME, "stamp_chain": chain("Stamper!")}
    impostor = replace(STAMPER, key=ROOT.key)
    sound_token = stamped(lambda value: token(STAMPER, value))
    mismatch = {"signer": 0, "stamp": MISMATCH}
    judge_table(wine, probe, {
        **{digest: (stamped(lambda value: countersignature(STAMPER, value, digest=digest)), timed)
           for digest in pkcs7.DIGESTS},
        **{f"{digest} of something else": (stamped(lambda _: countersignature(STAMPER, b"x", digest=digest)), mismatch)
           for digest in pkcs7.DIGESTS},
        "a false countersigner": (stamped(lambda value: countersignature(impostor, value)), mismatch),
        "an unknown one": (stamped(lambda value: countersignature(Party("X"), value)), {"stamp": MALFORMED}),
        "no signing time": (stamped(lambda value: countersignature(STAMPER, value, time=None)),
                            SOUND | {"find_time": MALFORMED, "get_time": NOT_FOUND}),
        "a token": (sound_token, timed),
        "a token under its other name": (stamped(lambda value: token(STAMPER, value, pkcs7.CMS_TOKEN)), timed),
        "a token with another time": (sound_token.replace(b"20010909", b"20020909"), mismatch),
        "a token over the whole element": (stamped(lambda value: token(STAMPER, element(0x04, value))), mismatch),
        "a false authority": (stamped(lambda value: token(impostor, value, certificates=CERTIFICATES)), mismatch),
        "a token without certificates": (stamped(lambda value: token(STAMPER, value, certificates=[])),
                                         {"parse": MALFORMED}),
        "a token called a countersignature": (stamped(lambda value: token(STAMPER, value, pkcs7.COUNTERSIGNATURE)),
                                              {"parse": MALFORMED}),
    })


@pytest.mark.parametrize("stamp", [countersignature, token])
def test_stamps_do_not_nest_without_end(wine, probe, stamp):
    def nested(depth):
        inner = stamp(STAMPER, b"")
        for _ in range(depth):
            inner = stamp(STAMPER, b"", stamps=lambda _: [inner])
        return stamped(lambda _: inner)

    judge_table(wine, probe, {"shallow": (nested(1), {"parse": 0}), "deep": (nested(500), {"parse": MALFORMED})})


def test_damage_is_survived_and_never_changes_what_is_vouched_for(wine, probe):
    originals = [stamped(lambda value: stamp(STAMPER, value)) for stamp in (token, countersignature)]
    copies = [copy for file in originals for copy in damaged(file, 300)]
    original, *reports = judge(wine, probe, [originals[0], *copies])
    passed = [report for report in reports if SOUND.items() <= report.items()]
    assert len(passed) < len(reports) / 2
    assert all((report["digest"], report["time"]) == (original["digest"], STAMP_TIME) for report in passed)
