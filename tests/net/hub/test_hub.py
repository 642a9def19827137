"""The hub client, over a stand-in for the hub's library."""

import json

import pytest

from tests.support import hub

FAILED = "E0010020"


@pytest.fixture
def run(wine, build):
    hub.register(wine, build)

    def probe(words, failing=""):
        results = wine.run(build.tests / "hub_probe.exe", *words.split(), env={"HUB_FAILS": failing}).check().text
        return results.split(), hub.take_calls(wine)

    return probe


def test_without_a_hub_nothing_is_queued(fresh_wine, build):
    assert fresh_wine.run(build.tests / "hub_probe.exe", "open", "=n").text.split() == ["E001004C", "E0010078"]


def test_every_kind_of_change_has_its_document(run):
    def update(data):
        return "Update", {"components": {"c": data}, "version": "3"}

    def delete(data):
        return "Delete", {"components": {"c": data}}

    results, calls = run("open open = all commit commit")
    assert results == ["0", "E001004F", "E0010002", "0", "0", "6001000E"]
    assert calls[:2] + calls[-2:] == [("Initialize", "tests"), ("Start", ""), ("Commit", ""), ("Terminate", "")]
    assert [(name, json.loads(text)) for name, text in calls[2:-2]] == [
        update({"static_data": {"n": '"\\'}}), delete({"static_data": {"n": []}}),
        update({"local_data": {"n": "v"}}), delete({"local_data": {"n": []}}),
        update({"dynamic_data": [{"id": "7", "n": ""}]}), delete({"dynamic_data": [{"id": "7", "n": []}]}),
        delete({"dynamic_data": "7"}), delete({"dynamic_data": []}), delete([]), ("Delete", {})]


@pytest.mark.parametrize("failing, last_results, expected", [
    ("Update 2", [FAILED, "0"], "Start Update Update Cancel Start Update Update Update Commit"),
    ("Start 1", [FAILED, "0"], "Start Cancel Start Update Update Update Commit"),
    ("Commit 1", [FAILED, "6001000E"], "Start Update Update Update Commit"),
])
def test_a_failed_transaction(run, failing, last_results, expected):
    results, calls = run("open =a =b =c commit commit", failing)
    assert results[-2:] == last_results
    assert [name for name, _ in calls[1:-1]] == expected.split()


def test_a_failed_registration_is_tried_again_and_listeners_may_come_and_go(run):
    results, calls = run("open subscribe subscribe =a commit =a commit subscribe", "Register 1")
    assert results == ["0", FAILED, "0", "0", "heard:c:changed", "0", "0", "0", "0"]
    assert [name for name, _ in calls if "egister" in name] == ["Register", "Register", "Unregister"]
