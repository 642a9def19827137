"""Hidden log messages, opened with the openssl command and Python's Blowfish."""

import base64
import re
import subprocess

from tests.support import blowfish

TEXT = "Příliš žluťoučký kůň " * 20  # More than two RSA blocks hold.
BYTES = b"a" + TEXT.encode()


def unseal(build, form):
    assert form[0] == "b"
    blocks = base64.b64decode(form[1:])
    command = ["openssl", "pkeyutl", "-decrypt", "-inkey", build.keys / "sealing.key"]
    return b"".join(subprocess.run(command, input=blocks[at:at + 256], capture_output=True, check=True).stdout
                    for at in range(0, len(blocks), 256))


def test_only_the_private_key_opens_both_forms_and_each_run_has_its_own_session_key(wine, build):
    keys = set()
    for _ in range(2):
        *session, sealed, encrypted = wine.run(build.tests / "sealing_probe.exe", TEXT).check().text.split()
        assert unseal(build, sealed) == BYTES

        run, sealed_key = re.search(r"KIV\.LOG\.SM.*c(\d{20})(b[\w+/=]+)", " ".join(session)).groups()
        key = base64.b64decode(unseal(build, sealed_key).removeprefix(b"a"))
        assert len(key) == 40
        assert encrypted[:31] == f"d{run}{len(BYTES):010}"
        assert blowfish.decrypt(key, base64.b64decode(encrypted[31:])) == BYTES + bytes(-len(BYTES) % 8)
        keys.add(key)
    assert len(keys) == 2
