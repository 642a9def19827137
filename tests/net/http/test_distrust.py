"""A chain is refused when Windows distrusts any certificate of it, whoever issued it and whatever else trusts it."""

import json
import ssl

import pytest

from tests.support.http_server import HttpServer, Reply
from tools import certificates
from tools.certificates import Identity

UNVERIFIED = 0xE006003C


def der(identity):
    return list(ssl.PEM_cert_to_DER_cert(identity.certificate.read_text()))


OWN, STRANGER = "the build's authority", "an authority that Windows trusts"

# Who issued the server's certificate; which certificate Windows distrusts, in which store; what the sends give.
CASES = {
    "the server's own, by the machine": (OWN, "server", "machine", UNVERIFIED),
    "the server's own, by the user": (OWN, "server", "user", UNVERIFIED),
    "the build's authority, also in Root": (OWN, "authority", "machine", UNVERIFIED),
    "another server's": (OWN, "another", "machine", 0),
    "a trusted authority's server": (STRANGER, "server", "machine", UNVERIFIED),
    "a trusted authority": (STRANGER, "authority", "machine", UNVERIFIED),
    "a trusted authority, by the user": (STRANGER, "authority", "user", UNVERIFIED),
    "another server of a trusted authority": (STRANGER, "another", "machine", 0),
}


@pytest.mark.parametrize("reached", ["at once", "by a redirect"])
@pytest.mark.parametrize("case", CASES)
def test_a_chain_with_a_certificate_that_windows_distrusts_is_refused_on_either_thread(fresh_wine, build, tmp_path,
                                                                                       case, reached):
    issuer, whose, location, expected = CASES[case]
    own = Identity.at(build.keys / "authority")
    authority = own if issuer == OWN else Identity.create(tmp_path / "authority", "stranger", certificates.AUTHORITY)
    server = Identity.create(tmp_path / "server", "server", certificates.server("localhost"), authority)
    another = Identity.create(tmp_path / "another", "another", certificates.server("localhost"), authority)
    distrusted = {"server": server, "authority": authority, "another": another}[whose]

    # Windows trusts the authority, as it may the build's too; neither outweighs the distrust.
    with HttpServer(identity=server) as secure, HttpServer() as plain:
        secure.fallback = b"secure"
        plain.fallback = Reply(status=302, headers={"Location": secure.url()})
        url = secure.url() if reached == "at once" else plain.url()
        steps = [("trust", der(authority)), ("distrust", der(distrusted), location), ("url", url), "send",
                 ("send_async", 1), ("await", 2)]
        script = json.dumps([[step] if isinstance(step, str) else step for step in steps]).encode()
        outcomes = json.loads(fresh_wine.run(build.tests / "http_probe.exe", input=script).check().text)
    assert [(o["result"], o.get("body")) for o in outcomes] == [(expected, None if expected else "secure")] * 2
