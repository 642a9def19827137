"""Drives the signed kivsetupuix.dll through ui_host_probe.exe, with a page that runs the scripts it is sent."""

import json
import shutil
import subprocess

from tools import html_package
from tools.wine import wait_until

TITLE = "Scripted page"
PAGE = f"<!doctype html><title>{TITLE}</title>" + """
<body style="background: rgb(0, 128, 0)">
<script>
const events = [];
const tell = (action, value) =>
    app.SendMessage("SetupApi.Set", [JSON.stringify({action, data: JSON.stringify(value ?? null), token: "nobody"})]);
const ask = (name, values, reply) => new Promise(resolve => {
  app.RegisterCallback(reply, (name, values) => resolve(values));
  app.SendMessage(name, values);
});
app.RegisterCallback("Setup.OnEvent", async (name, [text]) => {
  const event = JSON.parse(text);
  if (event.action == "script") tell("value", await eval(event.json));
  else events.push(text);
});
onload = () => tell("loaded");
</script>
"""


class Session:
    def __init__(self, prefix, build, folder, page_name="setup_index.html", other_pages=None):
        """`other_pages` maps more names of the package to their text."""
        (folder / "page").mkdir(exist_ok=True)
        if page_name:
            (folder / "page" / page_name).write_text(PAGE)
        for name, text in (other_pages or {}).items():
            (folder / "page" / name).write_text(text)
        if page_name:
            html_package.pack(folder / "page", folder / "setuphtml.zip", build)
        for library in ("kivsetupuix.dll", "libcef.dll"):
            shutil.copy(build.bin / library, folder)
        self.process = prefix.start(build.tests / "ui_host_probe.exe", prefix.name(folder / "kivsetupuix.dll"),
                                    stdin=subprocess.PIPE)

    def lines(self, *start):
        """The rest of each printed line that begins with these values."""
        # A program that the page has started writes to the same output.
        printed = [json.loads(line) for line in self.process.output.split(b"\n")[:-1] if line.startswith(b"[")]
        return [line[len(start):] for line in printed if tuple(line[:len(start)]) == start]

    def wait_for(self, *start, count=1, timeout=None):
        wait_until(lambda: not self.process.running or len(self.lines(*start)) >= count, start,
                   **({"timeout": timeout} if timeout else {}))
        assert len(self.lines(*start)) >= count, self.process.wait()
        return self.lines(*start)[count - 1]

    def start(self, script):
        self.wait_for("set", "loaded")
        self.process.stdin.write(" ".join(script.split()).encode() + b"\n")
        self.process.stdin.flush()

    def value(self, script, timeout=None):
        """A promise is waited for."""
        count = len(self.lines("set", "value")) + 1
        self.start(script)
        return json.loads(self.wait_for("set", "value", count=count, timeout=timeout)[0])

    def close(self):
        self.start("app.SendMessage('APPWINDOW.CLOSE')")
        return self.result()

    def result(self):
        """What Run returned. It must leave no reference to the engine, no module lock and no WM_QUIT."""
        code = self.process.wait().code
        assert self.lines("left") == [[0, 0, False]] and self.lines("unloaded"), hex(code)
        return code
