"""What a page can ask of the interface and of the engine behind it."""

import json
import re

import pytest

from tests.ui.interface.session import Session
from tools import logs
from tools.wine import wait_until

pytestmark = pytest.mark.display

INVALID_ARGUMENT = 0xE0010002 - 2**32
NOT_INITIALIZED = 0xE0010078 - 2**32
NOT_FOUND, TOO_LARGE = 0xE0018E28 - 2**32, 0xE0010186 - 2**32
# The copies of its text that a call which the engine holds may keep in the interface, with room for what it reads.
HELD_CALL_COPIES = 4


@pytest.fixture(scope="module")
def page(wine, build, browser, tmp_path_factory):
    session = Session(wine, build, tmp_path_factory.mktemp("interface"))
    yield session
    assert session.close() == 0


def request(page, name, **members):
    return page.value(f"ask('{name}', [{json.dumps(json.dumps(members | {'token': 't'}))}], 't')")[0]


def test_requests_reach_the_engine_and_are_answered_under_their_token(page):
    assert (request(page, "setupapi.RUN", action="execute", data='{"a":"ž"}') ==
            r'{"action":"execute","exitCode":0,"json":"{\"a\":\"ž\"}","product":""}')
    assert page.lines("run", "execute") == [['{"a":"ž"}', ""]]
    assert json.loads(request(page, "SetupApi.Get", action="mode", productid="av", data="old"))["json"] == "mode of av"
    assert json.loads(request(page, "SetupApi.Get", action="refused"))["exitCode"] == NOT_INITIALIZED
    request(page, "SetupApi.Set", action="number", data=12.5, productid={"no": "text"})
    assert page.lines("set", "number") == [["12.5", ""]]


def test_events_and_replies_without_a_token_come_as_events_and_nonsense_gets_nothing(page):
    page.value("""for (const text of ['', '[]', '{', 5]) app.SendMessage('SetupApi.Run', [text]);
                  app.SendMessage('SetupApi.Other', ['{}']);
                  app.SendMessage('SetupApi.Run', ['{"action":"raise","productid":"av","data":"x"}'])""")
    wait_until(lambda: page.value("events.length") >= 2, "the event and the reply")
    assert page.value("events") == ['{"action":"raised","exitCode":0,"json":"x","product":"av"}',
                                    '{"action":"raise","exitCode":0,"json":"x","product":"av"}']
    assert page.lines("run", "") == []


def test_wrong_calls_are_refused_without_an_exception(page):
    assert page.value("""[app.SendMessage(), app.SendMessage(''), app.SendMessage(1, []), app.SendMessage('a', 'b'),
                          app.RegisterCallback('a', 'b'), app.RegisterCallback(1, () => 1), app.UnregisterCallback(1),
                          app.UnregisterCallback('never registered')].map(String)""") == ["undefined"] * 7 + ["true"]


def test_only_the_latest_registered_callback_is_called(page):
    assert page.value("""(async () => {
        const called = [], language = 'appSystem.GetOsLanguage';
        app.RegisterCallback(language + '.Callback', () => called.push('replaced'));
        const reply = await ask(language, [], language + '.Callback');
        app.RegisterCallback(language + '.Callback', () => called.push('unregistered'));
        app.UnregisterCallback(language + '.Callback');
        app.SendMessage(language, []);
        await ask(language.toLowerCase(), [false], language.toLowerCase() + '.Callback');
        return [reply, called];
    })()""") == [[0, 1033], []]


def test_translation_messages_are_answered(page):
    assert json.loads(page.value("ask('Lng.Translate', ['{}'], 'Lng.Translate.Callback')")[0])


def test_a_text_that_the_languages_leave_out_is_answered_as_not_found_and_is_no_error(page, wine, build):
    """A product's title is optional: the page shows the product's name in its place."""
    [reply] = page.value("ask('Lng.Translate', [JSON.stringify({token: 'Product_clock'})], 'Lng.Translate.Callback')")
    assert json.loads(reply)["result"] == NOT_FOUND
    records = logs.read_records(logs.files_in(wine)["setup.log"], logs.keys_of(build))
    assert [str(record) for record in records
            if record.severity in ("WARN", "ERROR") and "0xe0018e28" in record.message] == []


def test_the_default_browser_gets_a_hostile_address_as_one_argument(page, wine):
    choice = r"HKCU\Software\Microsoft\Windows\Shell\Associations\UrlAssociations\http\UserChoice"
    wine.builtin("reg", "add", choice, "/v", "Progid", "/d", "Recorder", "/f").check()
    wine.builtin("reg", "add", r"HKCR\Recorder\shell\open\command", "/ve", "/f",
                 "/d", r"reg add HKCU\Recorded /v url /f /d %1").check()

    def opened(name, url):
        return page.value(f"ask('{name}', [{json.dumps(url)}], '{name}')")

    assert opened("appOpenInDefaultBrowser", "--switch") == [INVALID_ARGUMENT]
    assert opened("APPOPENINDEFAULTBROWSER", 'http://localhost/" /v other') == [0]
    wait_until(lambda: "http://localhost/%22%20/v%20other" in wine.builtin("reg", "query", r"HKCU\Recorded").text,
               "the address to be recorded")


@pytest.mark.parametrize("name, values, key, reply, expected", [
    ("appopenfile", ["Pick", "", "C:\\windows\\win.ini"], "Return", "", [["C:\\windows\\win.ini"]]),
    ("appSaveFile", ["Pick"], "Escape", "Cancel", [0]),
    ("APPOPENFOLDER", ["C:\\windows\\", "Pick"], "Return", "", ["C:\\windows"]),
    ("appOpenFolder", ["", "Pick"], "Escape", "Cancel", [0]),
])
def test_dialogs_give_their_choice(page, desktop, name, values, key, reply, expected):
    page.value(f"void (window.chosen = ask('{name}', {json.dumps(values)}, '{name}{reply}'))")
    desktop.wait_for_window("Pick").click(3, 3)
    desktop.press(key)
    assert page.value("chosen") == expected
    wait_until(lambda: not desktop.windows("Pick"), "the dialog to go")


def test_a_call_larger_than_its_limits_is_refused_before_it_is_copied_and_answered_as_failed(page, build):
    characters = int(build.settings["KIV_PAGE_CALL_CHARACTERS_LIMIT"])
    values = int(build.settings["KIV_PAGE_CALL_VALUES_LIMIT"])
    refused = [0, 0, TOO_LARGE]

    def translated(arguments):
        """The lengths of the reply's token and text, and its result."""
        return page.value(f"ask('Lng.Translate', {arguments}, 'Lng.Translate.Callback').then(([text]) => "
                          "JSON.parse(text)).then(({token, text, result}) => [token.length, text.length, result])")

    # The text {"token":"@x…"} has 13 characters besides the x's.
    assert translated(f"[JSON.stringify({{token: '@' + 'x'.repeat({characters - 13})}})]") == [
        characters - 12, characters - 12, NOT_FOUND]
    assert translated(f"[JSON.stringify({{token: '@' + 'x'.repeat({characters - 12})}})]") == refused
    assert translated(f"['{{}}', ...Array({values - 1}).fill(0)]") == [0, 0, NOT_FOUND]
    for arguments in (f"['{{}}', ...Array({values}).fill(0)]", f"['{{}}', [Array({values - 2})]]",
                      "new Array(10_000_000)", f"['x'.repeat({64 << 20})]"):
        assert translated(arguments) == refused, arguments
    assert page.value(f"ask('appSystem.GetOsLanguage', [Array({values})], 'appSystem.GetOsLanguage.Callback')") == [
        TOO_LARGE, 0]
    assert page.value(f"ask('appOpenInDefaultBrowser', ['x'.repeat({characters + 1})], 'appOpenInDefaultBrowser')") == [
        TOO_LARGE]
    # A name is limited as a call is, since the reply is named after it.
    assert page.value(f"[{characters}, {characters + 1}].map(length => String(app.UnregisterCallback('x'.repeat(length))))"
                      ) == ["true", "undefined"]



def refusals(wine, build):
    """What the window's handler has logged of the calls that it refused for their size."""
    keys = logs.keys_of(build)
    records = (logs.parse_line(line, keys) for line in logs.read_lines(logs.files_in(wine)["setup.log"]))
    return [record for record in records
            if record and record.logger.endswith("CEFHANDLER") and "0xe0010186" in record.message]


def test_calls_that_wait_for_a_thread_hold_no_more_than_their_limit_and_the_rest_are_answered_at_once(page, wine,
                                                                                                      build):
    characters = int(build.settings["KIV_PAGE_CALL_CHARACTERS_LIMIT"])
    fit = int(build.settings["KIV_PAGE_WAITING_CHARACTERS_LIMIT"]) // characters - 1
    sent = fit + 5
    values = len(page.lines("set", "value"))
    # The engine holds every thread of the window, so the calls after those wait, and so do the values of both scripts.
    page.start("for (let i = 0; i < 16; ++i) app.SendMessage('SetupApi.Run', [JSON.stringify({action: 'hold'})])")
    page.wait_for("run", "hold", count=16)
    # Each of these is as large as a call may be. Those that find no room are answered before any that waits has run.
    page.start(f"""window.answered = new Promise(done => {{
          const results = [];
          app.RegisterCallback('Lng.Translate.Callback', (name, [text]) => {{
            results.push(JSON.parse(text).result);
            if (results.length == {sent}) done(results);
          }});
        }});
        const call = [JSON.stringify({{token: '@' + 'x'.repeat({characters - 13})}})];
        for (let i = 0; i < {sent}; ++i) app.SendMessage('Lng.Translate', call);""")
    try:
        wait_until(lambda: len(refusals(wine, build)) >= 5, "the refusals")
    finally:
        page.start("release")
    page.wait_for("set", "value", count=values + 2)
    assert page.value("answered") == [TOO_LARGE] * 5 + [NOT_FOUND] * fit


def test_calls_that_the_engine_holds_count_as_waiting_ones_and_keep_only_copies_of_their_texts(wine, build, browser,
                                                                                              tmp_path):
    characters = int(build.settings["KIV_PAGE_CALL_CHARACTERS_LIMIT"])
    limit = int(build.settings["KIV_PAGE_WAITING_CHARACTERS_LIMIT"])
    held = limit // characters - 1
    session = Session(wine, build, tmp_path)

    def peak():
        return max(int(re.search(r"VmHWM:\s*(\d+)", (process / "status").read_text())[1]) << 10
                   for process in wine.processes("ui_host_probe"))

    session.wait_for("set", "loaded")
    before, refused = peak(), len(refusals(wine, build))
    # Each call is one text, as large as a call may be, that holds a value for every two of its characters. The engine
    # holds each that it is given, and those that find no room are refused.
    session.start(f"""const call = [JSON.stringify({{action: 'hold', data: Array({(characters - 40) // 2}).fill(0)}})];
                      for (let i = 0; i < {held + 5}; ++i) app.SendMessage('SetupApi.Run', call);""")
    try:
        session.wait_for("run", "hold", count=held)
        assert peak() - before <= limit * 2 * HELD_CALL_COPIES
        wait_until(lambda: len(refusals(wine, build)) >= refused + 5, "the refusals")
    finally:
        session.start("release")
    assert session.close() == 0
    assert len(session.lines("run", "hold")) == held
