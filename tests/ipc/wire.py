"""The pipe protocol written a second time, to judge the C++ side. A link is anything with read(size) and write(data)."""

import os
import struct
from dataclasses import dataclass

PROTOCOL_ID = "KivFmwAsyncCommProtocol"
KEY_SIZE = 256
SUCCESS, RESULT, HELLO, XK1_KEY, XK1K2_KEY, K1K2_KEY, ENVELOPE = 1, 2, 4, 5, 6, 7, 101
REQUEST, REPLY = 0, 1
NO_ENDPOINT, WRONG_PROTOCOL, WRONG_VERSION = 0xE0010094, 0xE001018C, 0xE001018D


def u16(value):
    return struct.pack("<H", value)


def u32(value):
    return struct.pack("<I", value)


def u64(value):
    return struct.pack("<Q", value)


def text(value):
    units = value.encode("utf-16-le")
    return u64(len(units) // 2) + units


def block(data):
    return u64(len(data)) + data


def xor(data, key, position=0):
    return bytes(byte ^ key[(position + index) % len(key)] for index, byte in enumerate(data))


def hello(version=1, protocol=PROTOCOL_ID):
    return u16(HELLO) + text(protocol) + u16(version) + u16(0)


def refusal(code):
    return u16(RESULT) + u32(code)


def chunk(*segments):
    return bytes([len(segments) - 1]) + b"".join(b"\0" + block(segment) for segment in segments)


def envelope(kind, message_id, body):
    return u16(ENVELOPE) + u32(kind) + u32(message_id) + block(body)


class Fields:
    def __init__(self, read):
        self.read = read

    @classmethod
    def of(cls, data):
        rest = bytearray(data)

        def read(size):
            assert size <= len(rest), "the message ends inside a field"
            taken = bytes(rest[:size])
            del rest[:size]
            return taken

        fields = cls(read)
        fields.rest = rest
        return fields

    def number(self, size):
        return int.from_bytes(self.read(size), "little")

    def block(self):
        return self.read(self.number(8))

    def text(self):
        return self.read(2 * self.number(8)).decode("utf-16-le")


@dataclass
class Message:
    source: str
    target: str
    code: int
    payload: bytes = b""
    result: int = 0

    def encode(self):
        names = text(self.source) + text(self.target)
        return u16(ENVELOPE) + names + u32(self.code) + block(self.payload) + u32(self.result)

    @classmethod
    def decode(cls, data):
        fields = Fields.of(data)
        assert fields.number(2) == ENVELOPE
        message = cls(fields.text(), fields.text(), fields.number(4), fields.block(), fields.number(4))
        assert not fields.rest
        return message


class Keystream:
    def __init__(self, key=b"\0"):
        self.key, self.position = key, 0

    def apply(self, data):
        result = xor(data, self.key, self.position)
        self.position += len(data)
        return result


class Session:
    """One end of a connection. Version 0 has no chunk headers."""

    def __init__(self, link, version=1):
        self.link, self.version = link, version
        self.incoming, self.outgoing = Keystream(), Keystream()

    def write(self, *segments):
        segments = [self.outgoing.apply(segment) for segment in segments]
        self.link.write(chunk(*segments) if self.version else b"".join(segments))

    def read(self, expected_type):
        if self.version:
            assert self.link.read(2) == b"\0\0"
            fields = Fields.of(self.incoming.apply(Fields(self.link.read).block()))
        else:
            fields = Fields(lambda size: self.incoming.apply(self.link.read(size)))
        assert fields.number(2) == expected_type
        return fields

    def greet(self):
        self.link.write(hello(self.version))
        assert self.link.read(2) == u16(SUCCESS)
        return self

    def open_as_client(self):
        self.greet()
        k1 = os.urandom(KEY_SIZE)
        xk1 = xor(os.urandom(KEY_SIZE), k1)
        self.write(u16(XK1_KEY) + block(xk1))
        k2 = xor(self.read(XK1K2_KEY).block(), xk1)
        assert len(k2) == KEY_SIZE and len(set(k2)) > 1
        self.write(u16(K1K2_KEY) + block(xor(k1, k2)))
        self.incoming, self.outgoing = Keystream(k2), Keystream(k1)
        return self

    def expect_hello(self, version):
        assert self.link.read(len(hello())) == hello(version)

    def open_as_server(self):
        self.expect_hello(self.version)
        self.link.write(u16(SUCCESS))
        k2 = os.urandom(KEY_SIZE)
        self.write(u16(XK1K2_KEY) + block(xor(self.read(XK1_KEY).block(), k2)))
        k1 = xor(self.read(K1K2_KEY).block(), k2)
        assert len(k1) == KEY_SIZE and len(set(k1)) > 1
        self.incoming, self.outgoing = Keystream(k1), Keystream(k2)
        return self

    def send(self, kind, message_id, message):
        self.write(envelope(kind, message_id, message.encode()))

    def receive(self):
        fields = self.read(ENVELOPE)
        return fields.number(4), fields.number(4), Message.decode(fields.block())

    def request(self, message, message_id=1):
        self.send(REQUEST, message_id, message)
        kind, answered_id, reply = self.receive()
        assert (kind, answered_id) == (REPLY, message_id)
        return reply
