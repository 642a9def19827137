"""Builds signatures piece by piece, so that a test can get any one piece wrong."""

import dataclasses
import hashlib

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa

DATA, SIGNED_DATA = "1.2.840.113549.1.7.1", "1.2.840.113549.1.7.2"
INDIRECT, TRUST_LIST, TST_INFO = "1.3.6.1.4.1.311.2.1.4", "1.3.6.1.4.1.311.10.1", "1.2.840.113549.1.9.16.1.4"
CONTENT_TYPE, MESSAGE_DIGEST, SIGNING_TIME, COUNTERSIGNATURE = (f"1.2.840.113549.1.9.{n}" for n in (3, 4, 5, 6))
TOKEN, CMS_TOKEN = "1.3.6.1.4.1.311.3.3.1", "1.2.840.113549.1.9.16.2.14"
RSA, RSA_SHA256 = "1.2.840.113549.1.1.1", "1.2.840.113549.1.1.11"
DIGESTS = {"md5": "1.2.840.113549.2.5", "sha1": "1.3.14.3.2.26", "sha256": "2.16.840.1.101.3.4.2.1"}
FILE_DIGEST = bytes(range(32))


def element(key, *parts):
    content = b"".join(parts)
    size = len(content).to_bytes((len(content).bit_length() + 7) // 8, "big")
    return bytes([key, len(content)] if len(content) < 0x80 else [key, 0x80 + len(size), *size]) + content


def sequence(*parts):
    return element(0x30, *parts)


def integer(value):
    return element(0x02, value.to_bytes(value.bit_length() // 8 + 1, "big", signed=True))


def oid(text):
    first, second, *rest = map(int, text.split("."))
    octets = [n >> shift & 0x7F | (0x80 if shift else 0)
              for n in (40 * first + second, *rest) for shift in (21, 14, 7, 0) if n >> shift or not shift]
    return element(0x06, bytes(octets))


def algorithm(text):
    return sequence(oid(text), element(0x05))


def attribute(kind, *values):
    return sequence(oid(kind), element(0x31, *values))


def name(common_name, string_key=0x0C):
    parts = [("2.5.4.10", "Maker"), ("2.5.4.3", common_name)]
    return sequence(*(element(0x31, sequence(oid(kind), element(string_key, text.encode()))) for kind, text in parts))


def sign(key, message, digest="sha256"):
    return key.sign(message, padding.PKCS1v15(), getattr(hashes, digest.upper())())


@dataclasses.dataclass
class Party:
    """The holder of a certificate. Without an issuer, it issues its own."""

    common_name: str
    issuer: "Party" = None
    serial: int = 0x100
    key: object = dataclasses.field(default_factory=lambda: rsa.generate_private_key(65537, 1024))

    def issuer_and_serial(self):
        return sequence(name((self.issuer or self).common_name), integer(self.serial))

    def certificate(self, version=element(0xA0, integer(2)), subject=None, signed_with=RSA_SHA256):
        issuer = self.issuer or self
        public_key = self.key.public_key().public_bytes(serialization.Encoding.DER,
                                                        serialization.PublicFormat.SubjectPublicKeyInfo)
        validity = sequence(element(0x17, b"000101000000Z"), element(0x17, b"010101000000Z"))
        tbs = sequence(version, integer(self.serial), algorithm(RSA_SHA256), name(issuer.common_name), validity,
                       subject or name(self.common_name), public_key)
        return sequence(tbs, algorithm(signed_with), element(0x03, b"\0", sign(issuer.key, tbs)))


def signer_info(party, content, content_type=None, digest="sha256", stamps=None, more=(), **wrong):
    """stamps makes the unauthenticated attributes from the signature value."""
    attributes = [attribute(CONTENT_TYPE, oid(content_type))] if content_type else []
    attributes += [*more, attribute(MESSAGE_DIGEST, element(0x04, hashlib.new(digest, content).digest()))]
    value = wrong.get("sign", sign)(party.key, element(0x31, *attributes), digest)
    return sequence(integer(1), party.issuer_and_serial(), algorithm(wrong.get("digest_id", DIGESTS[digest])),
                    wrong.get("attributes", element(0xA0, *attributes)), algorithm(wrong.get("scheme", RSA)),
                    element(0x04, value), element(0xA1, *stamps(value)) if stamps else b"")


def content_info(content_type, content, certificates, signers, version=integer(1), outer_type=SIGNED_DATA, after=b""):
    encapsulated = sequence(oid(content_type), element(0xA0, content) if content else b"")
    signed_data = sequence(version, element(0x31, algorithm(DIGESTS["sha256"])), encapsulated,
                           element(0xA0, *certificates) if certificates else b"",
                           element(0x31, *signers) if signers else b"")
    return sequence(oid(outer_type), element(0xA0, signed_data), after)


def indirect_data(file_digest=FILE_DIGEST):
    """The content octets of what the signer of a file signs."""
    return sequence(oid("1.3.6.1.4.1.311.2.1.15")) + sequence(algorithm(DIGESTS["sha256"]), element(0x04, file_digest))


def countersignature(party, stamped, time=b"010909014640Z", **options):
    more = [attribute(SIGNING_TIME, element(0x17, time))] if time else []
    return attribute(COUNTERSIGNATURE, signer_info(party, stamped, more=more, **options))


def token(party, stamped, kind=TOKEN, certificates=None, **options):
    imprint = sequence(algorithm(DIGESTS["sha256"]), element(0x04, hashlib.sha256(stamped).digest()))
    info = sequence(integer(1), oid("1.2.3"), imprint, integer(7), element(0x18, b"20010909014640Z"), integer(99))
    return attribute(kind, content_info(TST_INFO, element(0x04, info),
                                        [party.certificate()] if certificates is None else certificates,
                                        [signer_info(party, info, TST_INFO, **options)], integer(3)))
