"""Sends on the engine's thread, and the ways to end a send early."""

import pytest

from tests.support.http_server import SILENCE, Reply

TIMEOUT, INTERRUPTED = 0xA0010004, 0xA0010093


@pytest.fixture(autouse=True)
def routes(server):
    server.routes["/silent"] = SILENCE
    server.routes["/partial"] = Reply(b"half", headers={"Content-Length": 8}, hang=True)
    server.routes["/quick"] = b"quick"


def once_asked(server, *paths):
    """An address that answers when each of the paths has been asked for."""
    server.routes["/barrier"] = lambda _: all([server.wait_for(path) for path in paths]) and b""
    return server.url("/barrier")


def by_context(outcomes):
    return sorted((outcome["context"], outcome["result"], outcome.get("body")) for outcome in outcomes)


def test_sends_run_side_by_side_and_one_times_out(probe, server):
    # None is answered before all have arrived.
    server.routes["/many"] = lambda request: server.wait_for("/many", 8) and request.target.encode()
    steps = [step for number in range(8) for step in (("url", server.url(f"/many?{number}")), ("send_async", number))]
    outcomes = probe(*steps, ("url", server.url("/silent")), ("timeout", 300), ("send_async", 8), ("await", 9))
    assert by_context(outcomes) == [*[(number, 0, f"/many?{number}") for number in range(8)], (8, TIMEOUT, None)]


def in_flight(server):
    return [("url", server.url("/silent")), ("send_async", 1), ("url", server.url("/partial")), ("send_async", 2),
            ("fetch", once_asked(server, "/silent", "/partial"))]


def test_cancel_all_ends_each_send_once_and_the_request_works_on(probe, server):
    outcomes = probe(*in_flight(server), "cancel_all", "cancel_all", ("await", 2),
                     ("url", server.url("/quick")), ("send_async", 3), ("await", 3), "cancel_all")
    assert by_context(outcomes) == [(1, INTERRUPTED, None), (2, INTERRUPTED, None), (3, 0, "quick")]


def test_stopping_the_engine_reports_no_false_success(probe, server):
    outcomes = probe(*in_flight(server), ("send_async", 3), "stop")
    assert by_context(outcomes) == [(context, INTERRUPTED, None) for context in (1, 2, 3)]


def test_a_cancel_event_ends_a_synchronous_send(probe, server):
    outcomes = probe(("url", server.url("/partial")), ("send_cancellable", once_asked(server, "/partial")),
                     ("url", server.url("/silent")), ("timeout", 300), "send_cancellable")
    assert [outcome["result"] for outcome in outcomes] == [INTERRUPTED, TIMEOUT]


def test_bodies_larger_than_the_socket_buffers_go_both_ways(probe, server):
    text = "0123456789" * 300_000
    server.fallback = lambda request: request.body
    upload = ("upload", text, len(text))
    outcomes = probe(("url", server.url()), ("method", "PUT"), upload, "send_cancellable",
                     upload, ("send_async", 1), ("await", 2))
    assert [outcome["body"] == text for outcome in outcomes] == [True, True]
