"""A web server on loopback that records what it is asked.

    with HttpServer() as server:              # HttpServer(port) for the hosts that a build has compiled in
        server.routes["/a"] = b"body"         # or a Reply, a Path, or a function of the Request that gives one of these
        ...server.url("/a")...
        assert server.requests[0].form() == {"name": "value"}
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

    def head(self):
        size = self.body.stat().st_size if isinstance(self.body, Path) else len(self.body)
        headers = {"Content-Length": size, "Connection": "close", **self.headers}
        lines = [f"HTTP/1.1 {self.status} {http.client.responses.get(self.status, '')}"]
        lines += [f"{name}: {value}" for name, value in headers.items() if value is not None]
        return "\r\n".join([*lines, *(["X-Open: "] if self.open_line else ["", ""])]).encode("latin-1")


SILENCE = object()  # A route that never answers.


class _Handler(socketserver.StreamRequestHandler):
    def handle(self):
        lines = []
        while (line := self.rfile.readline()).strip():
            lines.append(line)
        if not lines:
            return
        headers = http.client.parse_headers(io.BytesIO(b"".join(lines[1:])))
        method, target, _ = lines[0].decode("latin-1").split()
        body = self.rfile.read(int(headers.get("Content-Length", 0)))
        request = Request(method, target, headers, b"".join(lines) + line, body)
        self.server.requests.append(request)

        reply = self.server.reply_to(request)
        if reply is not SILENCE:
            self._send(reply, with_body=method != "HEAD")
        if reply is SILENCE or reply.hang:
            self.server.ended.wait()

    def _send(self, reply, with_body):
        self.wfile.write(reply.head())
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

    def __init__(self, port=0, identity=None):
        super().__init__(("127.0.0.1", port), _Handler)
        self.port = self.server_address[1]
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
                super().finish_request(connection, client_address)
        except (ConnectionError, ssl.SSLError):
            pass  # A client may give up at any point.
