"""A loopback server that writes exactly the bytes that a test gives it, over TLS when it has an identity.

    def serve(connection):                 # runs once for each connection, on a thread of its own
        request = connection.read_request()   # None once the client has closed
        connection.write(b"HTTP/1.1 200 OK\\r\\nContent-Length: 2\\r\\n\\r\\nhi")
        connection.reset()                 # or close(), or go on reading

    with RawServer(serve) as server:
        ...server.url("/a")...

Unlike HttpServer, it keeps nothing of HTTP's rules: what it writes, and when, is the test's.
"""

import http.client
import io
import socket
import ssl
import struct
import threading

from tests.support.http_server import Request


def reply(body, status="200 OK", *headers):
    """A complete reply whose length is that of its body."""
    lines = [f"HTTP/1.1 {status}", *headers, f"Content-Length: {len(body)}", "", ""]
    return "\r\n".join(lines).encode() + body


def chunked(body):
    """A complete reply in one chunk and the last one."""
    head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n".encode()
    return head + f"{len(body):x}\r\n".encode() + body + b"\r\n0\r\n\r\n"


class Connection:
    def __init__(self, stream):
        self._stream = stream
        self._reader = stream.makefile("rb")

    def read_request(self):
        """The next request, without a body, once its head has arrived; None at the end of the connection."""
        try:
            lines = []
            while (line := self._reader.readline()).strip():
                lines.append(line)
        except (ConnectionError, ssl.SSLError, OSError):
            return None
        if not lines:
            return None
        method, target, _ = lines[0].decode("latin-1").split()
        headers = http.client.parse_headers(io.BytesIO(b"".join(lines[1:])))
        return Request(method, target, headers, b"".join(lines) + line, b"")

    def write(self, *parts):
        """Each part goes out whole, over TLS in records of its own, and all of them together: the end of one part
        reaches the client with the start of the next."""
        self._stream.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 1)
        for part in parts:
            self._stream.sendall(part)
        self._stream.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 0)

    def close(self):
        self._reader.close()
        self._stream.close()

    def reset(self):
        """Ends the connection with a reset, dropping whatever the client has not read."""
        self._stream.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.close()


class RawServer:
    def __init__(self, serve, identity=None, address="127.0.0.1", port=0):
        self._serve = serve
        self._listener = socket.create_server((address, port))
        self.port = self._listener.getsockname()[1]
        self.connections = 0
        self._tls = None
        if identity:
            self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self._tls.load_cert_chain(identity.certificate, identity.key)
        threading.Thread(target=self._accept, daemon=True).start()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self._listener.close()

    def url(self, path="/", host="localhost"):
        return f"{'https' if self._tls else 'http'}://{host}:{self.port}{path}"

    def _accept(self):
        while True:
            try:
                accepted, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._run, args=(accepted,), daemon=True).start()

    def _run(self, accepted):
        # Each write goes out at once, so that what the test has written is waiting at the client when it is told so.
        accepted.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.connections += 1
        try:
            stream = self._tls.wrap_socket(accepted, server_side=True) if self._tls else accepted
            connection = Connection(stream)
            self._serve(connection)
        except (ConnectionError, ssl.SSLError, OSError):
            pass  # A client may give up at any point.
        finally:
            accepted.close()
