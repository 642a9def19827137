"""Drives cef_host_probe.exe, for the tests here and for the benchmark."""

import itertools
import json
import subprocess

from tools.wine import wait_until

ORIGIN = "http://setup.invalid"
TIME_LIMIT = 90


class Host:
    """The running probe, which serves the files of the folder `site`. Leaving the `with` shuts it down."""

    def __init__(self, prefix, build, site, *arguments):
        self.site = site
        self.log = site / "libcef.log"
        self.process = prefix.start(build.tests / "cef_host_probe.exe", site, self.log, *arguments,
                                    stdin=subprocess.PIPE, env={"WINEPATH": prefix.name(build.bin)})
        self._start = 0
        self._taken = set()
        self._names = (f"script {number}" for number in itertools.count())

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.running:
            self.shut_down()

    def events(self, event=None, **fields):
        """All so far that have these fields."""
        return [found for _, found in self._matching(event, fields)]

    def _matching(self, event, fields):
        wanted = (fields | {"event": event} if event else fields).items()
        lines = map(json.loads, self.process.output[self._start:].split(b"\n")[:-1])
        return [(number, line) for number, line in enumerate(lines) if wanted <= line.items()]

    def expect(self, event, **fields):
        """Waits for the next such event that has not been returned yet."""

        def arrived():
            running = self.process.running
            fresh = [entry for entry in self._matching(event, fields) if entry[0] not in self._taken]
            if not fresh and not running:
                raise TimeoutError("the host has ended")
            return fresh

        try:
            number, found = wait_until(arrived, event, TIME_LIMIT)[0]
        except TimeoutError as error:
            log = self.log.read_text() if self.log.exists() else ""
            raise AssertionError(f"no {event} {fields}: {error}\n{self.process.output.decode()[-4000:]}{log}") from None
        self._taken.add(number)
        return found

    def logged(self, text):
        """How often the DLL has written it to its log."""
        return self.log.read_text().count(text) if self.log.exists() else 0

    def wait_for_log(self, text, times=1):
        wait_until(lambda: self.logged(text) >= times, f"'{text}' in the log", TIME_LIMIT)

    def send(self, command, **fields):
        self.process.stdin.write(json.dumps({"command": command} | fields).encode() + b"\n")
        self.process.stdin.flush()

    def open(self, html, name="index.html", origin=ORIGIN):
        """Shows the text in a new frameless window of 600 by 400 at 100, 100."""
        (self.site / name).write_text(html, encoding="utf-8")
        self.send("open", url=f"{origin}/{name}")
        return self.next_page(popup=False)

    def next_page(self, popup=True):
        page = Page(self, self.expect("created", popup=popup, thread="ui")["browser"])
        page.expect("loaded", main=True, thread="ui")
        return page

    def close_all(self):
        """Also forgets the events so far."""
        for created in self.events("created"):
            if not self.events("closed", browser=created["browser"]):
                self.send("close", browser=created["browser"])
                self.expect("closed", browser=created["browser"])
        self._start = self.process.output.rindex(b"\n") + 1
        self._taken.clear()

    def shut_down(self):
        self.process.stdin.close()
        self.process.wait().check()
        assert self.events("shut_down", living_objects=0, still_sends=False), self.events("shut_down")


class Page:
    def __init__(self, host, number):
        self._host = host
        self.number = number

    def send(self, command, **fields):
        self._host.send(command, browser=self.number, **fields)

    def expect(self, event, **fields):
        return self._host.expect(event, browser=self.number, **fields)

    def start(self, script, times=1):
        name = next(self._host._names)
        self.send("run", name=name, script=script, times=times)
        return name

    def run(self, script):
        """The script's value as the host sees it."""
        return self.expect("result", name=self.start(script), thread="renderer")["value"]

    def value(self, expression):
        """The expression's value by way of JSON. A promise is waited for, and one that is rejected gives "failed"."""
        self.run(f"Promise.resolve().then(async () => {expression}).catch(() => 'failed')"
                 ".then(value => probe.Send([JSON.stringify(value ?? null)], 'value'))")
        return json.loads(self.expect("message", name="value", thread="ui")["text"])

    def wait_for(self, expression, wanted):
        try:
            wait_until(lambda: self.value(expression) == wanted, expression, TIME_LIMIT)
        except TimeoutError:
            assert self.value(expression) == wanted
