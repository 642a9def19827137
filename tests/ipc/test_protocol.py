"""Our server and our client against a peer that is written in Python, both a proper one and a hostile one."""

import os
import select
import subprocess
import uuid

import pytest

from tests.ipc import wire
from tests.ipc.wire import Message, Session, block, chunk, envelope, hello, refusal, u16, u32, u64
from tools.wine.prefix import TIME_LIMIT, wait_until

ECHO, ASK_BACK, FAIL, DONE = 1, 2, 3, 200


class Link:
    """One end of a named pipe, reached through the relay."""

    def __init__(self, wine, build, *arguments):
        self.relay = wine.start(build.tests / "relay_probe.exe", *arguments, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, bufsize=0)
        assert self.read(1) == b"+"

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.relay.stdin.close()
        self.relay.wait()
        self.relay.stdout.close()

    def _read_some(self, size):
        assert select.select([self.relay.stdout], [], [], TIME_LIMIT)[0], "the peer neither answers nor hangs up"
        return self.relay.stdout.read(size)

    def read(self, size):
        data = b""
        while len(data) < size:
            piece = self._read_some(size - len(data))
            assert piece, "the peer hung up"
            data += piece
        return data

    def write(self, data):
        while data:
            data = data[self.relay.stdin.write(data):]

    def expect_hang_up(self):
        assert self._read_some(1) == b""


@pytest.fixture(scope="module")
def connect(wine, build):
    """Makes links to one server of ours, which has to outlive whatever the tests do to it."""
    name = str(uuid.uuid4())
    server = wine.start(build.tests / "router_probe.exe", "server", name, stdin=subprocess.PIPE)
    wait_until(lambda: server.output or not server.running, "the server to listen")
    yield lambda *options: Link(wine, build, "connect", name, *options)
    server.stdin.close()
    server.wait().check()


@pytest.fixture
def our_client(wine, build):
    """A link that a client of ours connects to, and that client."""
    name = str(uuid.uuid4())
    with Link(wine, build, "listen", name) as link:
        yield link, wine.start(build.tests / "router_probe.exe", "client", name)


def check_echo(session, target, payload=b"ping"):
    assert session.request(Message("py", target, ECHO, payload)) == Message(target, "py", DONE, payload)


def check_everything(session, target):
    for size in (0, 1, 255, 4000, 4200, 70_000):
        check_echo(session, target, os.urandom(size))
    assert session.request(Message("py", "Nobody", ECHO, b"x")) == Message("", "py", 0, b"", wire.NO_ENDPOINT)
    assert session.request(Message("py", target, FAIL, b"x")) == Message(target, "py", 0)

    # Neither a message without an id nor a reply that nobody waits for is answered.
    session.send(wire.REQUEST, 0, Message("py", target, ECHO))
    session.send(wire.REQUEST, 0, Message("py", "Nobody", ECHO))
    session.send(wire.REPLY, 99, Message("py", target, DONE))

    session.send(wire.REQUEST, 7, Message("py", target, ASK_BACK, b"question"))
    assert session.receive() == (wire.REQUEST, 1, Message(target, "py", ECHO, b"question"))
    session.send(wire.REPLY, 1, Message("py", target, 123, b"answer"))
    assert session.receive() == (wire.REPLY, 7, Message(target, "py", 123, b"answer"))


def test_our_server_serves(connect):
    with connect() as link:
        check_everything(Session(link).open_as_client(), "setup")


def test_our_client_serves(our_client):
    link, client = our_client
    check_everything(Session(link).open_as_server(), "worker")
    link.relay.stdin.close()
    assert client.wait().code == 1


def test_server_refuses_a_hello_and_waits_for_the_next(connect):
    with connect() as link:
        for greeting, code in [(hello(protocol=wire.PROTOCOL_ID[:-1]), wire.WRONG_PROTOCOL),
                               (hello(protocol=wire.PROTOCOL_ID + "x"), wire.WRONG_PROTOCOL),
                               (hello(protocol=""), wire.WRONG_PROTOCOL), (hello(2), wire.WRONG_VERSION)]:
            link.write(greeting)
            assert link.read(6) == refusal(code)
        check_echo(Session(link).open_as_client(), "setup")


def test_server_speaks_version_0(connect):
    with connect() as link:
        session = Session(link, version=0).open_as_client()
        check_echo(session, "setup")
        check_echo(session, "setup", os.urandom(300))


def test_client_falls_back_to_version_0(our_client):
    link, _ = our_client
    session = Session(link, version=0)
    session.expect_hello(1)
    link.write(refusal(wire.WRONG_VERSION))
    check_echo(session.open_as_server(), "worker")


def test_segments_are_joined_and_surplus_bytes_keep_the_keystream_in_step(connect):
    with connect() as link:
        session = Session(link).open_as_client()
        data = envelope(wire.REQUEST, 5, Message("py", "setup", ECHO, b"in pieces").encode())
        session.write(data[:3], b"", data[3:40], data[40:] + b"surplus")
        assert session.receive() == (wire.REPLY, 5, Message("setup", "py", DONE, b"in pieces"))
        check_echo(session, "setup")


def test_a_second_client_is_refused_and_the_first_goes_on(connect):
    with connect() as first:
        session = Session(first).open_as_client()
        with connect() as second:
            second.expect_hang_up()
        check_echo(session, "setup")


def raw(data):
    return lambda session: session.link.write(data)


def after_hello(data):
    return lambda session: session.greet().link.write(data)


def unscrambled(data):
    return lambda session: session.open_as_client().link.write(data)


def scrambled(data):
    return lambda session: session.open_as_client().write(data)


def second_key(data):
    def attack(session):
        session.greet().write(u16(wire.XK1_KEY) + block(bytes(256)))
        session.read(wire.XK1K2_KEY)
        session.write(data)

    return attack


HUGE, TOO_WIDE = 0xFFFFFFF0, 1 << 32
ROUTER_MESSAGE = u16(wire.ENVELOPE)

THROWN_OUT = {
    "no hello": raw(u16(3) + bytes(8)),
    "huge id": raw(u16(wire.HELLO) + u64(0x7FFFFFFE)),
    "id length over 32 bits": raw(u16(wire.HELLO) + u64(TOO_WIDE + 23)),
    "keys out of order": after_hello(chunk(u16(wire.K1K2_KEY) + block(bytes(256)))),
    "empty key": after_hello(chunk(u16(wire.XK1_KEY) + block(b""))),
    "long key": after_hello(chunk(u16(wire.XK1_KEY) + block(bytes(257)))),
    "key cut short": after_hello(chunk(u16(wire.XK1_KEY) + u64(256) + bytes(9))),
    "short second key": second_key(u16(wire.K1K2_KEY) + block(bytes(8))),
    "reserved byte set": unscrambled(b"\0\1" + u64(5)),
    "chunk length over 32 bits": unscrambled(b"\0\0" + u64(TOO_WIDE)),
    "empty chunk": scrambled(b""),
    "no envelope": scrambled(u16(wire.SUCCESS)),
    "body longer than its chunk": scrambled(u16(wire.ENVELOPE) + u32(0) + u32(1) + u64(HUGE)),
    "name longer than its body": scrambled(envelope(0, 1, ROUTER_MESSAGE + u64(0x80000000) + b"ab")),
    "payload longer than its body": scrambled(envelope(0, 1, ROUTER_MESSAGE + u64(0) * 2 + u32(1) + u64(HUGE))),
}

HANGING_UP = {
    "at once": raw(b""),
    "in the hello": raw(hello()[:30]),
    "in a header": unscrambled(b"\0\0\5"),
    "in a body": unscrambled(b"\0\0" + u64(1000) + bytes(10)),
    "in a huge body": unscrambled(b"\0\0" + u64(HUGE) + bytes(100_000)),
    "between segments": unscrambled(b"\xff\0" + block(b"abc")),
    "with a reply unread": scrambled(envelope(0, 1, Message("py", "setup", ECHO, bytes(200_000)).encode())),
    "while being asked": scrambled(envelope(0, 1, Message("py", "setup", ASK_BACK).encode())),
}


def check_still_serving(connect):
    with connect() as link:
        check_echo(Session(link).open_as_client(), "setup")


@pytest.mark.parametrize("attack", THROWN_OUT)
def test_server_throws_out_a_client_that_sends(connect, attack):
    with connect() as link:
        THROWN_OUT[attack](Session(link))
        link.expect_hang_up()
    check_still_serving(connect)


@pytest.mark.parametrize("moment", HANGING_UP)
def test_server_outlives_a_client_that_hangs_up(connect, moment):
    with connect() as link:
        HANGING_UP[moment](Session(link))
    check_still_serving(connect)


def test_server_takes_one_byte_at_a_time(connect):
    with connect("trickle") as link:
        check_echo(Session(link).open_as_client(), "setup")
    check_still_serving(connect)


def answer_key(data):
    def attack(session):
        session.link.write(u16(wire.SUCCESS))
        session.read(wire.XK1_KEY)
        session.write(data)

    return attack


def refuse_every_version(session):
    session.link.write(refusal(wire.WRONG_VERSION))
    session.expect_hello(0)
    session.link.write(refusal(wire.WRONG_VERSION))


HOSTILE_SERVERS = {
    "no answer at all": raw(u16(9)),
    "another protocol": raw(refusal(wire.WRONG_PROTOCOL)),
    "no version": refuse_every_version,
    "the wrong key": answer_key(u16(wire.XK1_KEY) + block(bytes(256))),
    "a short key": answer_key(u16(wire.XK1K2_KEY) + block(bytes(255))),
}


@pytest.mark.parametrize("answer", HOSTILE_SERVERS)
def test_client_leaves_a_server_that_has(our_client, answer):
    link, client = our_client
    session = Session(link)
    session.expect_hello(1)
    HOSTILE_SERVERS[answer](session)
    link.expect_hang_up()
    assert client.wait().code == 0
