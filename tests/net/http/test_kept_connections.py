"""A connection that one send leaves open decides nothing of the next: bytes that no request asked for, a certificate
or an address stay with the connection that brought them."""

import ctypes
import ssl
import threading
from pathlib import Path

import pytest

from tests.net.http.raw_server import RawServer, chunked, reply
from tests.support.http_server import HttpServer, Reply
from tools import certificates
from tools.certificates import Identity

UNVERIFIED = 0xE006003C


@pytest.fixture(scope="module")
def identities(build, tmp_path_factory):
    """A new identity of a server by its name, for a host name, signed by the build's own authority."""
    folder = tmp_path_factory.mktemp("identities")
    authority = Identity.at(build.keys / "authority")
    return lambda name, host="localhost": Identity.create(folder / name, name, certificates.server(host), authority)


# What a server writes for the first request, and what it writes after it unasked.
SURPLUS = {
    "a second reply": (reply(b"first"), reply(b"stale")),
    "a 204 and then bytes": (b"HTTP/1.1 204 No Content\r\n\r\n", reply(b"stale")),
    "chunks and then more": (chunked(b"first"), reply(b"stale")),
    "a body past its length": (reply(b"first"), b"stale" * 3),
    "nothing": (reply(b"first"), b""),
}


WITH_THE_REPLY, IN_THE_BODYS_RECORD, ONCE_READ = "apart, with the reply", "in the body's record", "apart, once read"


class Surplus:
    """Serves SURPLUS[case] for /first, and then ends the connection as `fate` says; any other path is answered with
    "second". The unasked bytes go out with the reply, or once the client has read it: then only when `/more` of the
    control server is asked for, which answers once they are out, so that the client's next send finds them waiting."""

    def __init__(self, case, moment, fate):
        self.first, self.surplus = SURPLUS[case]
        self.moment, self.fate = moment, fate
        self._more, self._written = threading.Semaphore(0), threading.Semaphore(0)
        self.control = HttpServer(keep_alive=True)
        self.hops = HttpServer()
        self.control.routes["/more"] = lambda _: self._more.release() or self._written.acquire(timeout=60) and b""

    def serve(self, connection):
        while request := connection.read_request():
            if request.path != "/first":
                connection.write(reply(b"second"))
                continue
            connection.write(*self.parts_of_first())
            self._more.acquire()
            connection.write(*[self.surplus] * (self.moment == ONCE_READ))
            self._written.release()
            if self.fate != "goes on":
                return connection.close() if self.fate == "closes" else connection.reset()

    def parts_of_first(self):
        """The reply and the unasked bytes as the moment has them go out. Over TLS, bytes apart from the reply reach the
        client in a record of their own, which its TLS layer has not read when the reply ends; bytes in the body's own
        write reach it in the body's record, which the TLS layer reads whole while the send takes only the body."""
        if self.moment == ONCE_READ:
            return [self.first]
        if self.moment == WITH_THE_REPLY:
            return [self.first, self.surplus]
        head, separator, body = self.first.partition(b"\r\n\r\n")
        return [head + separator, body + self.surplus]

    def steps(self, server, taken_by):
        """Two sends on the caller's thread and two on the engine's, each pair a first and a second request. Where a
        redirect hop takes the connection, each request is sent on from the control server, so that the connection
        that the first leaves is also one that a hop made; or from a server that closes each of its connections, so
        that the hop which takes the kept connection follows one that made a new connection in the same send."""
        def url(path):
            if taken_by == "a send's first request":
                return "url", server.url(path)
            hops = self.control if taken_by == "a redirect hop" else self.hops
            hops.routes[f"/to{path}"] = Reply(status=301, headers={"Location": server.url(path)})
            return "url", hops.url(f"/to{path}")

        more, first, second = ("fetch", self.control.url("/more")), url("/first"), url("/second")
        return [first, "send", more, second, "send",
                first, ("send_async", 1), ("await", 3), more, second, ("send_async", 2), ("await", 4)]


@pytest.mark.parametrize("taken_by", ["a send's first request", "a redirect hop", "a hop after a new connection"])
@pytest.mark.parametrize("fate", ["closes", "resets", "goes on"])
@pytest.mark.parametrize("moment", [WITH_THE_REPLY, IN_THE_BODYS_RECORD, ONCE_READ])
@pytest.mark.parametrize("case", SURPLUS)
@pytest.mark.parametrize("scheme", ["http", "https"])
def test_the_next_send_gets_its_own_reply_whatever_came_before(probe, identities, scheme, case, moment, fate, taken_by):
    """On the caller's thread and on the engine's; a hop comes from a server of plain HTTP."""
    surplus = Surplus(case, moment, fate)
    identity = identities("server") if scheme == "https" else None
    with surplus.control, surplus.hops, RawServer(surplus.serve, identity) as server:
        outcomes = probe(*surplus.steps(server, taken_by))
    first = (204, "") if surplus.first.startswith(b"HTTP/1.1 204") else (200, "first")
    assert [(o["result"], o.get("status"), o.get("body"), o.get("url")) for o in outcomes] == [
        (0, *first, server.url("/first")), (0, 200, "second", server.url("/second"))] * 2


def der(identity):
    return ssl.PEM_cert_to_DER_cert(identity.certificate.read_text())


def test_the_verifier_sees_the_certificates_of_the_server_that_answered(probe, identities):
    """Also where another send has left a connection to that server, on either thread, and where the answer comes back
    from the first. An answer without TLS has no certificates to see."""
    a, b = identities("a"), identities("b")
    with HttpServer(identity=a, keep_alive=True) as first, HttpServer(identity=b, keep_alive=True) as second, \
            HttpServer(keep_alive=True) as plain:
        first.routes["/a"], second.routes["/b"] = b"a", b"b"
        first.routes["/to-b"] = Reply(status=302, headers={"Location": second.url("/b")})
        first.routes["/to-plain"] = Reply(status=302, headers={"Location": plain.url("/b")})
        second.routes["/back"] = Reply(status=302, headers={"Location": first.url("/a")})
        first.routes["/there-and-back"] = Reply(status=302, headers={"Location": second.url("/back")})
        plain.routes["/b"] = b"plain"
        outcomes = probe(("url", second.url("/b")), "send", ("verdict", 0), ("url", first.url("/to-b")), "send",
                         "reset", ("method", "GET"), ("url", second.url("/b")), ("send_async", 1), ("await", 3),
                         ("verdict", 0), ("url", first.url("/to-b")), ("send_async", 2), ("await", 4),
                         ("url", first.url("/there-and-back")), "send", ("url", first.url("/to-plain")), "send")
    seen = {tuple(der(a)): "a", tuple(der(b)): "b"}
    assert [(o["result"], o.get("body"), [seen.get(tuple(c), "other") for c in o.get("chain", [])]) for o in outcomes] == [
        (0, "b", []), (0, "b", ["b"]), (0, "b", []), (0, "b", ["b"]), (0, "a", ["a"]), (UNVERIFIED, None, [])]


class Hosts:
    """A hosts file of the test's own, which a program started with `options` reads in place of the machine's: it runs
    in a mount namespace of its own, where that file is bound over /etc/hosts."""

    _libc = ctypes.CDLL(None, use_errno=True)
    CLONE_NEWNS, MS_BIND, MS_REC, MS_PRIVATE = 0x20000, 0x1000, 0x4000, 0x40000

    def __init__(self, file):
        self.file, self._machine = file, Path("/etc/hosts").read_text()

    def point(self, name, address):
        # Written in place: the binding holds the file, not its name.
        self.file.write_text(f"{self._machine}\n{address} {name}\n")

    @property
    def options(self):
        unshare, mount, file = self._libc.unshare, self._libc.mount, bytes(self.file)

        def enter():
            if unshare(self.CLONE_NEWNS) or mount(b"none", b"/", None, self.MS_REC | self.MS_PRIVATE, None) or \
                    mount(file, b"/etc/hosts", None, self.MS_BIND, None):
                raise OSError(ctypes.get_errno(), "no hosts file of its own")

        return {"preexec_fn": enter}


def test_a_name_that_moves_is_followed_at_the_next_connection_on_either_thread(probe, tmp_path):
    hosts = Hosts(tmp_path / "hosts")
    hosts.point("moving.test", "127.0.0.2")

    def answering(body):
        def serve(connection):
            if connection.read_request():
                connection.write(reply(body, "200 OK", "Connection: close"))
        return serve

    control = HttpServer()
    control.routes.update({f"/to-{name}": lambda _, address=address: hosts.point("moving.test", address) or b""
                           for name, address in (("a", "127.0.0.2"), ("b", "127.0.0.3"))})
    with control, RawServer(answering(b"a"), address="127.0.0.2") as first, \
            RawServer(answering(b"b"), address="127.0.0.3", port=first.port):
        outcomes = probe(("url", first.url(host="moving.test")), "send", ("fetch", control.url("/to-b")), "send",
                         ("send_async", 1), ("await", 3), ("fetch", control.url("/to-a")), ("send_async", 2),
                         ("await", 4), "send", **hosts.options)
    assert [(outcome["result"], outcome.get("body")) for outcome in outcomes] == [
        (0, "a"), (0, "b"), (0, "b"), (0, "a"), (0, "a")]
