import pytest

from tools import signing
from tools.certificates import CODE_SIGNING, Identity


@pytest.fixture
def probe(build):
    return build.tests / "signed_file_probe.exe"


@pytest.fixture(scope="module")
def stranger(tmp_path_factory):
    """A signer who is not pinned."""
    return Identity.create(tmp_path_factory.mktemp("keys") / "stranger", "Stranger", CODE_SIGNING)


@pytest.fixture(scope="module")
def sign(build, tmp_path_factory):
    """Signs the bytes of a file, by default as the build signs its own."""
    folder = tmp_path_factory.mktemp("signed")

    def signed(file, digest="sha256", signer=Identity.at(build.keys / "signer"),
               time_stamper=Identity.at(build.keys / "time_stamper")):
        (folder / "plain").write_bytes(file)
        signing.sign(folder / "plain", folder / "signed", signer, time_stamper, digest)
        return (folder / "signed").read_bytes()

    return signed
