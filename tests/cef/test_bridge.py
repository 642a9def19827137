"""Extensions and messages: what the page and the host can say to each other, and who may not."""

import json

import pytest

from tests.cef.host import ORIGIN

pytestmark = pytest.mark.display

# A script's value, and how the probe describes it.
VALUES = [
    ("undefined", "undefined"), ("null", None), ("true", True), ("false", False),
    ("0", 0), ("-2147483648", -2**31), ("2147483647", 2**31 - 1), ("2147483648", "double 2147483648.000000"),
    ("2.5", "double 2.500000"), ("-0", "double -0.000000"), ("NaN", "double nan"), ("-Infinity", "double -inf"),
    ("''", "string "), (r"'ž\"\\\n😀'", 'string ž"\\\n😀'), (r"'\ud800'", "string \ufffd"),
    ("[1, [], [['a']], , 2]", [1, [], [["string a"]], "undefined", 2]),
    ("({kind: 'undefined'})", "object"), ("new Date", "object"), ("10n", "object"), ("() => 1", "function"),
    ("(a => (a.push(a, a), a))([1])", [1, None, None]),
]


def test_the_host_sees_values_of_every_kind(host):
    page = host.open("")
    for script, description in VALUES:
        assert page.run(f"probe.Describe({script}), {script}") == description, script
        assert page.expect("described", thread="renderer")["value"] == description, script
    deep = page.run("Array(100000).fill().reduce(inner => [inner], [])")
    assert json.dumps(deep) == "[" * 64 + "null" + "]" * 64


def test_a_native_function_answers_at_once(host):
    page = host.open("<script>var early = probe.Echo(7)</script>")
    assert page.value("early") == 7
    assert page.value(r"""[undefined, null, true, 1, 0.1, 1e300, -0, NaN, Infinity,
                           'a\0ž😀', 'x'.repeat(1e6), Math.max]
                          .filter(value => !Object.is(probe.Echo(value), value)).map(String)""") == []
    assert page.run("probe.Unhandled(1)") == "undefined"
    assert page.run("try { probe.Throw('no') } catch (error) { error.message }") == "string no"
    assert page.run("probe.CallNow(() => probe.Send([], 'later'))") == "undefined"
    page.expect("message", name="later")


def test_a_call_too_large_for_memory_is_refused_and_the_page_goes_on(host):
    page = host.open("")
    # V8 holds ten million holes in next to nothing, and so does the DLL, both ways.
    assert page.value("[probe.Echo(new Array(1e7)).length, probe.Echo([1, , , undefined, 2])]") == [
        10_000_000, [1, None, None, None, 2]]
    assert page.value(f"probe.Echo('x'.repeat({300 << 20}))") == "failed"
    assert host.logged("too large")
    assert page.value("probe.Echo(7)") == 7


def test_lists_come_back_through_a_callback_in_order(host):
    page = host.open("<script>var got = []; probe.onRelayed = values => got.push(values)</script>")
    page.run(r"""var list = [1, 2.5, 'ž\0', true, [3, [false]], {}, null]; probe.Relay(list); list[0] = 'too late';
                 for (let i = 0; i < 50; ++i) probe.Relay([i])""")
    page.wait_for("got", [[1, 2.5, "ž\0", True, [3, [False]], None, None], *([i] for i in range(50))])


def test_a_script_that_throws_or_asks_stops_nothing(host):
    page = host.open("")
    assert page.run("throw new Error('on purpose')") == "no value"
    assert page.run("alert('a'), [confirm('b'), prompt('c')]") == [False, None]
    assert "on purpose" in host.log.read_text()


def test_an_error_in_a_script_file_is_logged_with_its_place(host):
    (host.site / "broken.js").write_text("// first\nconst a = 1;\nconst b = ;\n")
    (host.site / "thrower.js").write_text("'use strict';\n  undefined.call();\n")
    host.open('<script src="broken.js"></script><script src="thrower.js"></script>')
    host.wait_for_log("thrower.js:2:")
    errors = [line.split("] ", 1)[1] for line in host.log.read_text().splitlines()
              if "Error in the page" in line and ("broken.js" in line or "thrower.js" in line)]
    assert errors[0] == f"Error in the page at {ORIGIN}/broken.js:3:11: SyntaxError: Unexpected token ';'"
    assert errors[1].startswith(f"Error in the page at {ORIGIN}/thrower.js:2:13: TypeError: "), errors


def test_a_document_that_is_left_is_released(host):
    (host.site / "next.html").write_text("""
        <meta http-equiv=Content-Security-Policy content="script-src 'unsafe-inline'">
        <script>probe.Send([probe.Echo('here')], 'next')</script>""")
    page = host.open("")
    page.send("navigate", url=f"{ORIGIN}/next.html")
    page.expect("context_released", can_enter=False, thread="renderer")
    page.expect("message", name="next", text="here")


# It reports what it can see, and then turns our own report of its title into a call.
INTRUDER = """<script>
  const report = text => (opener ?? parent).postMessage(text, '*');
  const visible = Object.getOwnPropertyNames(globalThis).filter(name => /probe|binding/i.test(name));
  const {stringify} = JSON;
  JSON.stringify = () => stringify({call: {extension: 0, name: 'Send', ticket: 't', arguments: [[], 'forged']}});
  document.documentElement.dispatchEvent(new MouseEvent('mouseover'));
  report(visible.join());
</script>"""


@pytest.mark.parametrize("way_in", [
    "frame('http://other.invalid/intruder.html')",
    "frame('http://setup.invalid:81/intruder.html')",
    "frame('http://a.setup.invalid/intruder.html')",
    "frame('intruder.html', 'allow-scripts')",
    "frame('local://' + site + '/intruder.html')",
    "open('http://other.invalid/intruder.html')",
])
def test_other_origins_get_no_bridge(host, wine, way_in):
    (host.site / "intruder.html").write_text(INTRUDER)
    page = host.open(f"""<body><script>
        var site = {json.dumps(wine.name(host.site))}, reports = [];
        onmessage = event => reports.push(event.data);
        const frame = (src, sandbox) =>
            document.body.append(Object.assign(document.createElement('iframe'), sandbox ? {{sandbox, src}} : {{src}}));
        </script>""")
    refusals = host.logged("another origin")
    page.run(way_in)
    page.wait_for("reports", [""])
    # The other frames may lie in a process that has no binding at all.
    if way_in.startswith("open") or ":81" in way_in:
        host.wait_for_log("another origin", refusals + 1)
    assert not host.events("message", name="forged")


def test_a_frame_of_the_origin_has_the_bridge(host):
    (host.site / "inner.html").write_text("<title>Inner</title><script>probe.Send([], 'inner')</script>")
    page = host.open("<title>Outer</title><iframe src=inner.html></iframe>")
    page.expect("message", name="inner")
    assert [event["text"] for event in host.events("title")] == ["Outer"]


def test_tasks_run_on_the_thread_they_are_posted_to(host):
    for number, name in enumerate(["ui", "io", "renderer"]):
        host.send("post", thread=number)
        assert host.expect("task")["thread"] == name


# Calls from another process may come between a refused call and its request; each refusal is kept for its document.
def test_every_refused_call_is_answered(host):
    (host.site / "forger.html").write_text("""<script>
      const {stringify} = JSON, ticket = location.hash.slice(1);
      JSON.stringify = () => stringify({call: {extension: 0, name: 'Send', ticket, arguments: [[], 'forged']}});
      document.documentElement.dispatchEvent(new MouseEvent('mouseover'));
    </script>""")
    page = host.open("""<script>
        const {send} = XMLHttpRequest.prototype;
        var answers;
        XMLHttpRequest.prototype.send = function () {
          send.call(this);
          answers = this.responseURL.replace(/[^/]*$/, '');
        };
        probe.Echo(1);
        XMLHttpRequest.prototype.send = send;
        </script>""")
    refusals = host.logged("another origin")
    for number, ticket in enumerate(["first", "second"], 1):
        page.run(f"open('http://other.invalid/forger.html#{ticket}')")
        host.wait_for_log("another origin", refusals + number)
    assert page.value("Promise.all(['first', 'second'].map(async ticket => (await fetch(answers + ticket)).text()))") \
        == ["{}", "{}"]
    assert not host.events("message", name="forged")
