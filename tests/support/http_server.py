"""A web server on loopback that records what it is asked.

    with HttpServer() as server:              # HttpServer(port) for the hosts that a build has compiled in
        server.routes["/a"] = b"body"         # or a Reply, a Path, or a function of the Request that gives one of these
        ...server.url("/a")...
        assert server.requests[0].form() == {"name": "value"}

A server made with keep_alive=True answers further requests on a connection after a reply whose length is its body's;
`connections` counts the connections that it has accepted.
"""

import dataclasses
import email.message
import email.parser
import email.policy
import http.client
import io
import socketserver
import ssl
import threading
import urllib.parse
from pathlib import Path

from tools.wine.prefix import wait_until


@dataclasses.dataclass
class Request:
    method: str
    target: str
    headers: email.message.Message
    head: bytes  # Exactly as it arrived.
    body: bytes

    @property
    def path(self):
        return self.target.partition("?")[0]

    def parts(self):
        """The parts of a multipart body, as messages, by their names."""
        # Split by hand: the parser would look for inner parts in one whose own type is multipart.
        pieces = (b"\r\n" + self.body).split(f"\r\n--{self.headers.get_boundary()}".encode())[1:-1]
        parser = email.parser.BytesParser(policy=email.policy.HTTP)
        parts = (parser.parsebytes(piece.removeprefix(b"\r\n"), headersonly=True) for piece in pieces)
        return {part.get_param("name", header="Content-Disposition"): part for part in parts}

    def form(self):
        """The fields of either kind of form, in their order: text, and bytes for a file."""
        if self.headers.get_content_type() != "multipart/form-data":
            return dict(urllib.parse.parse_qsl(self.body.decode(), keep_blank_values=True))
        return {name: part.get_payload(decode=True) if part.get_filename() else part.get_payload(decode=True).decode()
                for name, part in self.parts().items()}


@dataclasses.dataclass
class Reply:
    body: bytes | Path = b""
    status: int = 200
    headers: dict = dataclasses.field(default_factory=dict)  # None leaves one out, such as Content-Length.
    hang: bool = False  # Keeps the connection open afterwards, until the server ends.
    pace: float = 0  # Seconds between the bytes of the body, which then comes one byte at a time.
    endless: bool = False  # After the body, the same bytes again and again, until the client gives up.
    open_line: bool = False  # The head ends in a header line that goes on and on, until the client gives up.
    raw_head: bytes = None  # The head as it goes out, line ends and all, in place of one made of status and headers.

    def size(self):
        return self.body.stat().st_size if isinstance(self.body, Path) else len(self.body)

    def is_whole(self):
        """Whether its length is that of its body, so that a request may follow on the same connection."""
        length = self.headers.get("Content-Length", self.size())
        closing = self.raw_head or self.hang or self.pace or self.endless or self.open_line or "Connection" in self.headers
        return not closing and length == self.size()

    def head(self, keep_alive=False):
        if self.raw_head is not None:
            return self.raw_head
        headers = {"Content-Length": self.size(), "Connection": None if keep_alive else "close", **self.headers}
        lines = [f"HTTP/1.1 {self.status} {http.client.responses.get(self.status, '')}"]
        lines += [f"{name}: {value}" for name, value in headers.items() if value is not None]
        return "\r\n".join([*lines, *(["X-Open: "] if self.open_line else ["", ""])]).encode("latin-1")


SILENCE = object()  # A route that never answers.


class _Handler(socketserver.StreamRequestHandler):
    def handle(self):
        with self.server.counting:
            self.server.connections += 1
        while self._answer():
            pass

    def _answer(self):
        """Whether the connection stays open for another request."""
        lines = []
        while (line := self.rfile.readline()).strip():
            lines.append(line)
        if not lines:
            return False
        headers = http.client.parse_headers(io.BytesIO(b"".join(lines[1:])))
        method, target, _ = lines[0].decode("latin-1").split()
        body = self.rfile.read(int(headers.get("Content-Length", 0)))
        request = Request(method, target, headers, b"".join(lines) + line, body)
        self.server.requests.append(request)

        reply = self.server.reply_to(request)
        if reply is SILENCE:
            self.server.ended.wait()
            return False
        keep_alive = self.server.keep_alive and reply.is_whole() and request.headers.get("Connection") != "close"
        self._send(reply, method != "HEAD", keep_alive)
        if reply.hang:
            self.server.ended.wait()
        return keep_alive

    def _send(self, reply, with_body, keep_alive):
        self.wfile.write(reply.head(keep_alive))
        while reply.open_line and not self.server.ended.is_set():
            self.wfile.write(b"y" * 4096)
        if with_body and isinstance(reply.body, Path):
            with reply.body.open("rb") as file:
                self.connection.sendfile(file)
        elif with_body and reply.pace:
            for byte in reply.body:
                if self.server.ended.wait(reply.pace):
                    return
                self.wfile.write(bytes([byte]))
        elif with_body:
            self.wfile.write(reply.body)
        while with_body and reply.endless and not self.server.ended.is_set():
            self.wfile.write(reply.body)


class HttpServer(socketserver.ThreadingTCPServer):
    """Speaks TLS when it is given a tools.certificates.Identity. What has no route gets `fallback`."""

    allow_reuse_address = True
    daemon_threads = True
    request_queue_size = 64

    def __init__(self, port=0, identity=None, keep_alive=False):
        super().__init__(("127.0.0.1", port), _Handler)
        self.port = self.server_address[1]
        self.keep_alive = keep_alive
        self.connections = 0
        self.counting = threading.Lock()
        self.resumed = []  # For each TLS connection, whether its handshake resumed an earlier session.
        self.routes = {}
        self.fallback = Reply(b"not found", 404)
        self.requests = []
        self.ended = threading.Event()
        self._tls = None
        if identity:
            self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self._tls.load_cert_chain(identity.certificate, identity.key)
        threading.Thread(target=self.serve_forever, args=(0.02,), daemon=True).start()

    def __exit__(self, *_):
        self.ended.set()
        self.shutdown()
        self.server_close()

    def url(self, path="/", host="localhost"):
        return f"{'https' if self._tls else 'http'}://{host}:{self.port}{path}"

    def requests_to(self, path):
        return [request for request in self.requests if request.path == path]

    def wait_for(self, path, count=1):
        """The requests to a path, once there are that many."""
        wait_until(lambda: len(self.requests_to(path)) >= count, f"{count} requests to {path}")
        return self.requests_to(path)

    def reply_to(self, request):
        reply = self.routes.get(request.path, self.fallback)
        if callable(reply):
            reply = reply(request)
        return Reply(reply) if isinstance(reply, (bytes, Path)) else reply

    def finish_request(self, request, client_address):
        try:
            with self._tls.wrap_socket(request, server_side=True) if self._tls else request as connection:
                if self._tls:
                    self.resumed.append(connection.session_reused)
                super().finish_request(connection, client_address)
        except (ConnectionError, ssl.SSLError):
            pass  # A client may give up at any point.
