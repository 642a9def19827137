"""Which servers are trusted."""

import ssl

import pytest

from tests.support.http_server import HttpServer
from tools import certificates
from tools.certificates import Identity

UNVERIFIED, ACCESS_DENIED = 0xE006003C, 0xE0010058


def der(identity):
    return list(ssl.PEM_cert_to_DER_cert(identity.certificate.read_text()))


@pytest.fixture
def identity(build, tmp_path):
    return Identity.create(tmp_path / "server", "server", certificates.server("localhost"),
                           Identity.at(build.keys / "authority"))


def test_the_builds_authority_is_trusted_for_the_right_name_only(probe, identity):
    with HttpServer(identity=identity) as server:
        server.fallback = b"secure"
        right, wrong = probe(("url", server.url()), "send", ("url", server.url(host="other.localhost")), "send")
    assert (right["result"], right["body"], wrong["result"]) == (0, "secure", UNVERIFIED)
    assert len(server.requests) == 1


def test_another_authority_is_trusted_once_windows_trusts_it(probe, tmp_path):
    authority = Identity.create(tmp_path / "authority", "stranger", certificates.AUTHORITY)
    identity = Identity.create(tmp_path / "server", "server", certificates.server("localhost"), authority)
    with HttpServer(identity=identity) as server:
        before, after = probe(("url", server.url()), "send", ("trust", der(authority)), "send")
    assert (before["result"], after["result"], len(server.requests)) == (UNVERIFIED, 0, 1)


def test_a_verifier_sees_the_chain_and_has_the_last_word(probe, identity):
    """Also after a send without one has left a connection and a TLS session to take up."""
    with HttpServer(identity=identity, keep_alive=True) as server:
        plain, *outcomes = probe(("url", server.url()), "send", ("verdict", 0), "send", ("send_async", 1), ("await", 3),
                                 ("verdict", ACCESS_DENIED), "send", ("send_async", 2), ("await", 5))
    assert "chain" not in plain
    assert [outcome["chain"][0] for outcome in outcomes] == [der(identity)] * 4
    assert [(o["result"], "status" in o) for o in outcomes] == [(0, True)] * 2 + [(ACCESS_DENIED, False)] * 2
    assert server.resumed == [False] * 5


def test_a_new_connection_resumes_the_tls_session_of_an_earlier_send(probe, identity):
    with HttpServer(identity=identity) as server:
        server.fallback = b"secure"
        outcomes = probe(("url", server.url()), "send", "send", "send_cancellable")
    assert [(outcome["result"], outcome["body"]) for outcome in outcomes] == [(0, "secure")] * 3
    assert server.resumed == [False, True, True]
