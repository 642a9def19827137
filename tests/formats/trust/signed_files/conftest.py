import pytest

from tools import signing
from tools.certificates import Identity


@pytest.fixture
def probe(build):
    return build.tests / "signed_file_probe.exe"


@pytest.fixture(scope="module")
def sign(build, tmp_path_factory):
    """Signs the bytes of a file as the build signs its own."""
    folder = tmp_path_factory.mktemp("signed")

    def signed(file, digest="sha256"):
        (folder / "plain").write_bytes(file)
        signing.sign(folder / "plain", folder / "signed", Identity.at(build.keys / "signer"),
                     Identity.at(build.keys / "time_stamper"), digest)
        return (folder / "signed").read_bytes()

    return signed
