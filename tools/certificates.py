"""Keys and certificates for development builds and tests.

python3 -m tools.certificates FOLDER makes those that a build tree needs, unless they are there already.
"""

import dataclasses
import datetime
import sys
from pathlib import Path

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

PEM = serialization.Encoding.PEM

# Extensions, each with whether it is critical.
AUTHORITY = [(x509.BasicConstraints(ca=True, path_length=None), True)]
CODE_SIGNING = [(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.CODE_SIGNING]), False)]
TIME_STAMPING = [(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.TIME_STAMPING]), True)]


def server(host):
    return [(x509.SubjectAlternativeName([x509.DNSName(host)]), False)]


@dataclasses.dataclass
class Identity:
    """A certificate and its private key, as the PEM files STEM.pem and STEM.key."""

    certificate: Path
    key: Path

    @classmethod
    def at(cls, stem):
        return cls(Path(f"{stem}.pem"), Path(f"{stem}.key"))

    @classmethod
    def create(cls, stem, name, extensions, issuer=None):
        """Makes a new one, signed by the issuer or else by itself."""
        key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
        subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
        now = datetime.datetime.utcnow()
        builder = x509.CertificateBuilder(
            issuer_name=issuer.load_certificate().subject if issuer else subject, subject_name=subject,
            public_key=key.public_key(), serial_number=x509.random_serial_number(),
            not_valid_before=now - datetime.timedelta(days=2), not_valid_after=now + datetime.timedelta(days=3650))
        for extension, critical in extensions:
            builder = builder.add_extension(extension, critical)
        identity = cls.at(stem)
        identity.key.touch(mode=0o600)
        identity.key.write_bytes(key.private_bytes(PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption()))
        identity.certificate.write_bytes(
            builder.sign(issuer.load_key() if issuer else key, hashes.SHA256()).public_bytes(PEM))
        return identity

    def load_certificate(self):
        return x509.load_pem_x509_certificate(self.certificate.read_bytes())

    def load_key(self):
        return serialization.load_pem_private_key(self.key.read_bytes(), password=None)


DEVELOPMENT_IDENTITIES = {
    "signer": ("Kiv Setup development signer", CODE_SIGNING),
    "time_stamper": ("Kiv Setup development time stamps", TIME_STAMPING),
    "authority": ("Kiv Setup development authority", AUTHORITY),
    "sealing": ("Kiv Setup development log sealing", []),
}


def make_development_identities(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for stem, (name, extensions) in DEVELOPMENT_IDENTITIES.items():
        if not Identity.at(folder / stem).certificate.exists():
            Identity.create(folder / stem, name, extensions)
    public_key = Identity.at(folder / "sealing").load_certificate().public_key()
    if not (folder / "sealing.pub").exists():
        (folder / "sealing.pub").write_bytes(public_key.public_bytes(PEM, serialization.PublicFormat.SubjectPublicKeyInfo))


if __name__ == "__main__":
    make_development_identities(Path(sys.argv[1]))
