"""A connection that one send leaves open decides nothing of the next: bytes that no request asked for, a certificate
or an address stay with the connection that brought them."""

import threading

import pytest

from tests.net.http.raw_server import RawServer, chunked, reply
from tests.support.http_server import HttpServer
from tools import certificates
from tools.certificates import Identity


@pytest.fixture(scope="module")
def identities(build, tmp_path_factory):
    """A new identity of a server by its name, for a host name, signed by the build's own authority."""
    folder = tmp_path_factory.mktemp("identities")
    authority = Identity.at(build.keys / "authority")
    return lambda name, host="localhost": Identity.create(folder / name, name, certificates.server(host), authority)


# What a server writes for the first request, and what it writes after it unasked, once the client has read the reply.
SURPLUS = {
    "a second reply": (reply(b"first"), reply(b"stale")),
    "a 204 and then bytes": (b"HTTP/1.1 204 No Content\r\n\r\n", reply(b"stale")),
    "chunks and then more": (chunked(b"first"), reply(b"stale")),
    "a body past its length": (reply(b"first"), b"stale" * 3),
    "nothing": (reply(b"first"), b""),
}


class Surplus:
    """Serves SURPLUS[case] for /first, and then ends the connection as `fate` says; any other path is answered with
    "second". The unasked bytes go out only when `/more` of the control server is asked for, and that answers once
    they are out, so the client's next send finds them waiting."""

    def __init__(self, case, fate):
        self.first, self.surplus = SURPLUS[case]
        self.fate = fate
        self._more, self._written = threading.Semaphore(0), threading.Semaphore(0)
        self.control = HttpServer()
        self.control.routes["/more"] = lambda _: self._more.release() or self._written.acquire(timeout=60) and b""

    def serve(self, connection):
        while path := connection.read_request():
            if path != "/first":
                connection.write(reply(b"second"))
                continue
            connection.write(self.first)
            self._more.acquire()
            connection.write(self.surplus)
            self._written.release()
            if self.fate != "goes on":
                return connection.close() if self.fate == "closes" else connection.reset()

    def steps(self, server):
        more = ("fetch", self.control.url("/more"))
        first, second = ("url", server.url("/first")), ("url", server.url("/second"))
        return [first, "send", more, second, "send",
                first, ("send_async", 1), ("await", 3), more, second, ("send_async", 2), ("await", 4)]


@pytest.mark.parametrize("fate", ["closes", "resets", "goes on"])
@pytest.mark.parametrize("case", SURPLUS)
@pytest.mark.parametrize("scheme", ["http", "https"])
def test_the_next_send_gets_its_own_reply_whatever_came_before(probe, identities, scheme, case, fate):
    """On the caller's thread and on the engine's."""
    surplus = Surplus(case, fate)
    with surplus.control, RawServer(surplus.serve, identities("server") if scheme == "https" else None) as server:
        outcomes = probe(*surplus.steps(server))
    first = (204, "") if surplus.first.startswith(b"HTTP/1.1 204") else (200, "first")
    assert [(o["result"], o.get("status"), o.get("body")) for o in outcomes] == [
        (0, *first), (0, 200, "second")] * 2

