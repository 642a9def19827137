"""What goes out, and what is made of the replies."""

import base64
import gzip
import select
import socket

import pytest

from tests.support.http_server import SILENCE, HttpServer, Reply
from tools import logs

CURL, TIMEOUT, INVALID_ARGUMENT, INVALID_DATA = 0xE0060000, 0xA0010004, 0xE0010002, 0xE0010045
WRITE_ERROR, MALFORMED_HEADER, MALFORMED_LENGTH = CURL + 23, 0xE00100AB, 0xE00100AC


def head(server, first_line, *lines):
    return "\r\n".join([first_line, f"Host: localhost:{server.port}", *lines, "", ""]).encode()


def names(outcome):
    return [name for name, _ in outcome["headers"]]


def test_the_exact_bytes_of_requests(probe, server):
    probe(("url", server.url("/a?b=c")), "send",
          ("header", "X-B", "old"), ("header", "x-a-longer", "2"), ("header", "x-a", " 1\r\n"), ("header", "x-b", "new"),
          ("header", "User-Agent", "agent"), ("header", "Gone", "x"), ("remove", "GONE"), ("encodings", 7), "send",
          "reset", ("url", server.url()), ("method", "head"), ("version", 1), "send",
          ("method", "Purge"), ("version", 2), "send",
          ("method", "PUT"), ("upload", "hello", 5), "send",
          ("method", "post"), ("upload", "abc", 3), "send",
          "reset", ("url", server.url()), "form", ("field", "a", "x y"), ("field", "b", "1&2"), "send", "send",
          env={"http_proxy": "http://127.0.0.1:1"})
    assert [request.head + request.body for request in server.requests] == [
        head(server, "GET /a?b=c HTTP/1.1"),
        head(server, "GET /a?b=c HTTP/1.1", "User-Agent: agent", "Accept-Encoding: identity,deflate,gzip", "x-a: 1",
             "x-a-longer:2", "x-b:new"),
        head(server, "HEAD / HTTP/1.0"),
        head(server, "Purge / HTTP/1.1"),
        head(server, "PUT / HTTP/1.1", "Content-Length:5") + b"hello",
        head(server, "POST / HTTP/1.1", "Content-Length:3") + b"abc",
        head(server, "POST / HTTP/1.1", "Content-Type: application/x-www-form-urlencoded", "Content-Length: 13")
        + b"a=x+y&b=1%262",
        head(server, "POST / HTTP/1.1", "Content-Length: 0"),
    ]


def test_an_empty_value_goes_out_as_an_empty_field(probe, server):
    probe(("url", server.url()), ("header", "X-Empty", ""), ("header", "X-Blank", " \t"), ("header", "User-Agent", ""),
          ("header", "X-Tab", "a\tb"), "send")
    assert server.requests[0].head == head(server, "GET / HTTP/1.1", "User-Agent:", "X-Blank:", "X-Empty:", "X-Tab:a\tb")


def test_a_multipart_form_reads_files_outside_the_ansi_code_page(probe, server, wine):
    file = wine.drive_c / "журнал 日本.bin"
    file.write_bytes(bytes(range(256)) * 1000)
    *_, missing = probe(("url", server.url()), "multipart", ("field", "a", "é"), ("file", wine.name(file), ""), "send",
                        "multipart", ("file", wine.name(file), "other.cab"), "send",
                        "multipart", ("file", "C:\\missing", ""), "send")
    first, second = server.requests
    assert first.form() == {"a": "é", "file": file.read_bytes()}
    assert f'filename="{file.name}"\r\nContent-Type: application/x-test\r\n'.encode() in first.body
    assert second.parts()["file"].get_filename() == "other.cab"
    assert missing["result"] == CURL + 26


def test_a_redirect_leaves_only_the_last_reply(probe, server):
    server.routes["/old"] = Reply(b"moved", 302, {"Location": "/new", "X-Old": "1"})
    server.routes["/new"] = Reply(b"here", headers={
        "Content-Type": "text/plain", "etag": ' "v1" ', "Last-Modified": "Thu, 01 Jan 1970 00:00:10 GMT"})
    found, absent = probe(("url", server.url("/old")), ("progress", 7), "send", ("url", server.url("/absent")), "send")
    assert names(found) == ["Connection", "Content-Length", "Content-Type", "etag", "Last-Modified"]
    assert found.pop("headers")[2] == ["Content-Type", " text/plain\r\n"]
    assert found == {"result": 0, "context": 0, "status": 200, "url": server.url("/new"), "body": "here", "length": 4,
                     "type": "text/plain", "etag": '"v1"', "modified": (11644473600 + 10) * 10**7,
                     "progress": [0, 0, 4, 4, 7]}
    assert (absent["result"], absent["status"]) == (0, 404)
    assert not {"type", "etag", "modified"} & set(absent)


def test_reply_headers_are_kept_only_under_names_that_are_tokens(probe, server):
    server.fallback = Reply(headers={"Connection": None, "  X-Folded": "1", "X Y": "2", "(X)": "3", "X-Kept": "4"})
    outcome, = probe(("url", server.url()), "send")
    assert outcome["headers"] == [["Content-Length", " 0\r\n"], ["X-Kept", " 4\r\n"]]


def test_compressed_and_chunked_replies_arrive_decoded(probe, server, wine):
    text = b"line\n" * 100_000
    server.routes["/gzip"] = Reply(gzip.compress(text), headers={"Content-Encoding": "gzip"})
    server.routes["/chunks"] = Reply(b"2\r\nab\r\n1\r\nc\r\n0\r\nX-Trailer: 1\r\n\r\n",
                                     headers={"Content-Length": None, "Transfer-Encoding": "chunked"})
    chunked, zipped = probe(("url", server.url("/chunks")), "send",
                            ("url", server.url("/gzip")), ("encodings", 4), ("save", "C:\\saved"), "send")
    assert (chunked["body"], names(chunked)) == ("abc", ["Connection", "Transfer-Encoding"])
    assert "length" not in chunked
    assert (wine.drive_c / "saved").read_bytes() == text
    assert "Content-Encoding" not in names(zipped) and "body" not in zipped


@pytest.mark.parametrize("reply, steps, result", [
    (b"x" * 10, [("max_body", 10)], 0),
    (b"x" * 11, [("max_body", 10)], WRITE_ERROR),
    (b"x", ["refusing_stream"], 0xE0010058),
    (b"", [("max_headers", 20)], WRITE_ERROR),
    (SILENCE, [("timeout", 300)], TIMEOUT),
    (Reply(b"x", headers={"Content-Length": 9}, hang=True), [("low_speed", 1000, 1)], CURL + 28),
    (Reply(b"x", headers={"Content-Length": 9}), [], CURL + 18),
    (Reply(headers={"X-Long": "y" * 150_000}), [], WRITE_ERROR),
    (Reply(open_line=True), [], WRITE_ERROR),
    (Reply(status=302, headers={"Location": "/"}), [("max_redirects", 2)], CURL + 47),
    (Reply(status=302, headers={"Location": "ftp://localhost/x"}), [], CURL + 1),
    (b"", [("method", "PUT"), ("upload", "abc", 9)], CURL + 42),
    (b"", [("method", "")], INVALID_ARGUMENT),
    (b"", [("version", 3)], 0xE001003C),
])
def test_failures_have_their_codes_and_no_response(probe, server, reply, steps, result):
    server.fallback = reply
    outcome, = probe(("url", server.url()), *steps, "send")
    assert (outcome["result"], "status" in outcome) == (result, result == 0)


# [bytes a second, stall seconds, whole seconds, header bytes, body bytes, connect seconds], as net/http/limits.h has
# them.
SHORT = [1, 1, 30, 4096, 1000, 30]
ENDLESS = Reply(b"action=1\n" * 100, headers={"Content-Length": None}, endless=True)


@pytest.mark.parametrize("reply, limits, result", [
    (SILENCE, SHORT, CURL + 28),
    (SILENCE, [0, 0, 1, 4096, 1000, 30], CURL + 28),
    (Reply(b"action=1\n" * 10, pace=0.6), [10, 1, 30, 4096, 1000, 30], CURL + 28),
    (Reply(b"action=1\n" * 100, pace=0.05), [1, 1, 2, 4096, 10_000, 30], CURL + 28),
    (Reply(b"action=1\n", headers={"Content-Length": 99}), SHORT, CURL + 18),
    (ENDLESS, SHORT, WRITE_ERROR),
    (Reply(b"action=1\n", headers={f"X-{n}": "y" * 100 for n in range(50)}), SHORT, WRITE_ERROR),
    (Reply(b"action=1\n" * 100), SHORT, 0),
], ids=["silent", "silent, no stall limit", "trickling", "trickling above the stall limit", "closed mid-reply",
        "without end", "too many headers", "within the limits"])
def test_a_query_gives_up_at_its_limits(probe, server, reply, limits, result):
    server.fallback = reply
    outcome, = probe(("query_field", "a", "b"), ("query_limits", limits), ("query", server.url()))
    assert (outcome["result"], outcome["action"]) == (result, 1 if result == 0 else 0)


def test_every_request_has_limits_of_its_own(probe, server, build):
    """A request that names none has the room of a control file, which takes an answer that is too large for a
    statistics form, and still ends one without end."""
    size = int(build.settings["KIV_HTTP_ANSWER_BYTES"]) + 1
    assert size < int(build.settings["KIV_HTTP_CONTROL_FILE_BYTES"])
    server.routes.update({"/larger": b"action=1\n".ljust(size, b"#"), "/endless": ENDLESS})
    default, statistics, endless = probe(("url", server.url("/larger")), "send", ("query_field", "a", "b"),
                                         ("query", server.url("/larger")), ("url", server.url("/endless")), "send")
    assert (default["result"], len(default["body"])) == (0, size)
    assert (statistics["result"], statistics["action"]) == (WRITE_ERROR, 0)
    assert endless["result"] == WRITE_ERROR


OK = b"HTTP/1.1 200 OK\r\n"


@pytest.mark.parametrize("head, result", [
    (OK + b"Content-Length: 5\r\nContent-Length: 4\r\n\r\n", MALFORMED_LENGTH),
    (OK + b"Content-Length: 4\r\nX-A: 1\r\nContent-Length: 5\r\n\r\n", MALFORMED_LENGTH),
    (OK + b"Content-Length: 5, 4\r\n\r\n", MALFORMED_LENGTH),
    (OK + b"Content-Length: 99999999999999999999\r\n\r\n", MALFORMED_LENGTH),
    (b"HTTP/1.1 200 OK\nContent-Length: 5\n\n", MALFORMED_HEADER),
    (OK + b"X-A: 1\r\n folded\r\nContent-Length: 5\r\n\r\n", MALFORMED_HEADER),
    (OK + b"Content-Length: 5, 5\r\ncontent-length: 5\r\n\r\n", 0),
], ids=["two lengths", "two lengths apart", "a list of two", "beyond 63 bits", "bare line feeds", "a folded line",
        "the same length again"])
def test_a_reply_whose_head_is_malformed_fails_with_a_code_of_its_own_on_every_road(probe, server, head, result):
    """Each reply has five bytes and then closes its connection, which once made a length beyond 63 bits pass."""
    server.fallback = Reply(b"hello", raw_head=head)
    outcomes = probe(("url", server.url()), "send", ("send_async", 1), ("await", 2))
    assert [(outcome["result"], outcome.get("body")) for outcome in outcomes] == [
        (result, "hello" if result == 0 else None)] * 2


def test_a_header_line_too_long_to_keep_is_a_reply_too_large_on_every_road(probe, server):
    """libcurl gives up such a line as if memory had run out; a shorter one is taken."""
    server.routes.update({"/long": Reply(headers={"X-Long": "y" * 150_000}),
                          "/kept": Reply(b"x", headers={"X-Long": "y" * 90_000})})
    too_long, kept, too_long_async = probe(("url", server.url("/long")), "send", ("url", server.url("/kept")), "send",
                                           ("url", server.url("/long")), ("send_async", 1), ("await", 3))
    assert (too_long["result"], too_long_async["result"]) == (WRITE_ERROR, WRITE_ERROR)
    assert (kept["result"], kept["body"]) == (0, "x")


def test_a_host_that_drops_the_attempt_to_connect_is_given_up_at_the_connect_time_out(probe):
    """A listener with a full backlog leaves a further attempt unanswered. The send itself would wait far longer, and
    end with a code of its own."""
    with socket.socket() as listener, socket.socket() as first:
        listener.bind(("127.0.0.1", 0))
        listener.listen(0)
        first.connect(listener.getsockname())
        select.select([listener], [], [])  # The backlog now holds it.
        outcome, = probe(("url", f"http://127.0.0.1:{listener.getsockname()[1]}/"),
                         ("limits", [0, 0, 0, 4096, 1000, 1]), ("timeout", 60_000), "send")
    assert outcome["result"] == CURL + 28


def test_a_refused_port_on_every_road(probe):
    with socket.socket() as closed:
        closed.bind(("127.0.0.1", 0))
        outcomes = probe(("url", f"http://127.0.0.1:{closed.getsockname()[1]}/"), "send", "send_cancellable",
                         ("send_async", 1), ("await", 3))
    assert [outcome["result"] for outcome in outcomes] == [CURL + 7] * 3


def test_credentials_reach_the_proxy_and_the_server_but_not_the_log(probe, server, wine, build):
    server.fallback = Reply(headers={"set-cookie": "secret-reply", "X-Plain": "plain-reply"})
    probe("log", ("proxy", server.port), ("url", "http://elsewhere.localhost/x"), ("auth", "user", "secret-word"),
          ("header", "Cookie", "secret-cookie"), ("header", "X-Plain", "plain-request"), "send")
    request, = server.requests
    server_token, proxy_token = (base64.b64encode(pair).decode() for pair in (b"user:secret-word", b"p:q"))
    assert request.target == "http://elsewhere.localhost/x"
    assert request.headers["Authorization"] == f"Basic {server_token}"
    assert request.headers["Proxy-Authorization"] == f"Basic {proxy_token}"
    log = logs.render(logs.files_in(wine)["setup.log"], logs.keys_of(build))
    assert "plain-request" in log and "plain-reply" in log
    assert not [secret for secret in ("secret", server_token, f"Basic {proxy_token}") if secret in log]


def test_queries_reach_the_server_but_not_the_log(probe, server, wine, build):
    """A URL's query may carry a token, in the request line, in a redirect's target and in libcurl's own lines."""
    server.routes["/x"] = Reply(b"", 302, headers={"Location": "/y?next=secret-location"})
    server.routes["/y"] = b"done"
    probe("log", ("url", server.url("/x?token=secret-query")), "send")
    assert [request.target for request in server.requests] == ["/x?token=secret-query", "/y?next=secret-location"]
    log = logs.render(logs.files_in(wine)["setup.log"], logs.keys_of(build))
    assert "/x?***" in log and "/y?***" in log
    assert "secret" not in log


@pytest.mark.parametrize("userinfo", ["user:secret-word@", "secret-token@"])
def test_a_redirect_that_carries_credentials_keeps_them_out_of_the_log(probe, server, wine, build, userinfo):
    """In the redirect's own line, in libcurl's lines and in the URL that answered."""
    target = server.url("/y").replace("//", f"//{userinfo}", 1)
    server.routes["/x"] = Reply(b"", 302, headers={"Location": target})
    server.routes["/y"] = b"done"
    outcome, = probe("log", ("url", server.url("/x")), "send")
    assert (outcome["result"], outcome["body"]) == (0, "done")
    log = logs.render(logs.files_in(wine)["setup.log"], logs.keys_of(build))
    assert "//***@localhost" in log and "secret" not in log


def test_a_query_picks_its_form_by_its_fields(probe, server, wine):
    (wine.drive_c / "logs.cab").write_bytes(b"MSCF")
    server.fallback = b""
    outcomes = probe(("query_field", "n", "é ="), ("query", ""), ("query", server.url()),
                     ("query_file", "f", "C:\\logs.cab"), ("query", server.url()), "query_clear", ("query", server.url()))
    assert [outcome["result"] for outcome in outcomes] == [INVALID_ARGUMENT, 0, 0, 0]
    encoded, multipart = server.requests
    assert encoded.body == b"n=%C3%A9+%3D"
    assert multipart.form() == {"n": "é =", "f": b"MSCF"}


def test_a_query_reads_the_lines_of_its_answers(probe, server):
    answers = [
        (b"ID=a1\r\naction=0x2\nother=1\rurl=path?x=y", 0, 2, "a1", "path?x=y"),
        (b"action=\n=5\nid\n=id=x\n", 0, 2, "a1", "path?x=y"),
        (b"action=7up", INVALID_ARGUMENT, 2, "a1", "path?x=y"),
        ("\ufeffaction=abc\nid=é".encode(), 0, 2, "é", "path?x=y"),
        ("\ufeffaction=-1\nurl=u".encode("utf-16-le"), 0, -1, "é", "u"),
        (Reply(b"id=no", 404), INVALID_DATA, -1, "é", "u"),
    ]
    server.routes.update({f"/{number}": answer[0] for number, answer in enumerate(answers)})
    outcomes = probe(("query_field", "a", "b"), *[("query", server.url(path)) for path in server.routes])
    assert [(o["result"], o["action"], o["id"], o["url"]) for o in outcomes] == [answer[1:] for answer in answers]


def test_the_sends_of_a_process_share_their_connections(probe):
    """Sends on the caller's thread, cancellable or not and from any request, take the connections that those before
    them left open; those on the engine's thread take the engine's own. A reply that ends with its connection makes the
    next send open another."""
    with HttpServer(keep_alive=True) as server:
        server.routes["/closing"] = Reply(b"last", headers={"Connection": "close"})
        outcomes = probe(("url", server.url()), "send", "send_cancellable", "reset", ("method", "GET"),
                         ("url", server.url()), "send", ("send_async", 1), ("await", 4), ("send_async", 2), ("await", 5),
                         ("url", server.url("/closing")), "send", ("url", server.url()), "send")
        assert [outcome["result"] for outcome in outcomes] == [0] * 7
        assert (len(server.requests), server.connections) == (7, 3)


def test_sends_on_two_threads_at_once_each_have_a_connection_and_one_is_kept(probe):
    """Only one send at a time may take the shared connections: the other runs on one of its own, which ends with it."""
    with HttpServer(keep_alive=True) as server:
        # Neither is answered before both have arrived. The other thread's send fails on its status, so that it does
        # not cancel the first, which it would do as soon as it succeeds, and at times before the first was done.
        server.routes["/a"] = lambda _: server.wait_for("/b") and b"a"
        server.routes["/b"] = lambda _: server.wait_for("/a") and Reply(status=500)
        outcomes = probe(("url", server.url("/a")), ("send_cancellable", server.url("/b")), "send")
        assert [(outcome["result"], outcome["body"]) for outcome in outcomes] == [(0, "a")] * 2
        assert (len(server.requests), server.connections) == (3, 2)
