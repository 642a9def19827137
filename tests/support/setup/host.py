"""Drives the built engine through engine_host.cpp, with the calls that the bootstrap and a page make.

    with EngineHost(wine, package.folder) as engine:
        assert engine.prepare("/install=runtime")["action"] == RUN_UI
        assert engine.execute()["result"] == 0
"""

import dataclasses
import json
import queue
import subprocess
import threading

from tools.wine.prefix import TIME_LIMIT

RUN_UI, SHOW_ERROR, SHOW_FAILED_REQUIREMENT, RELOAD_ENGINE, START_SETUP = range(1, 6)
MOST_PASSES = 10  # of the bootstrap's loop


@dataclasses.dataclass
class Event:
    source: str
    name: str
    body: dict | None

    def __str__(self):
        return f"{self.source}:{self.name}" if self.source else self.name


def _body_of(text):
    """A result is made unsigned, as codes are written everywhere else."""
    body = json.loads(text) if text else None
    if body and "result" in body:
        body["result"] &= 0xFFFFFFFF
    return body


class EngineHost:
    """Starts the kivsetupx.exe of a folder, which must be the test host, and loads the engine beside it.

    The end of the `with` runs "finalize" and ends the program.
    """

    def __init__(self, wine, folder, engine_folder=None):
        self._wine = wine
        self.events = []
        self._seen = 0
        self._lines = queue.Queue()
        self.process = wine.start(folder / "kivsetupx.exe", stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        threading.Thread(target=self._read, daemon=True).start()
        self.load_result = self._call("load", wine.name(engine_folder or folder))[0]

    def __enter__(self):
        # A failure here never reaches __exit__, and a program left running would hold the next test up.
        if self.load_result != 0 and self.process.running:
            self._wine.kill(self.process.id)
        assert self.load_result == 0, f"the engine did not load: {self.load_result:#x}"
        return self

    def __exit__(self, failure, *_):
        if failure and self.process.running:
            self._wine.kill(self.process.id)
        elif not failure:
            self.run("finalize")
            self.wait_for("finalize_finished")
            self.close()

    def close(self):
        self.process.stdin.close()
        self.process.wait().check()

    def unload(self):
        """Ends the engine, and with it its worker, while the program lives on."""
        assert self._call("unload")[0] == 0

    def reload(self, windows_folder):
        self.unload()
        assert self._call("load", windows_folder)[0] == 0

    def get(self, name, product=""):
        result, body = self._call("get", name, product)
        assert result == 0, f"{name}: {result:#x}"
        return body

    def set(self, name, product="", **members):
        """The result of SetParam. For a product that is its RunCommand, which does not wait in the queue."""
        return self._call("set", name, product, json.dumps({"data_version": 1} | members))[0]

    def run(self, name, product="", **members):
        result = self._call("run", name, product, json.dumps({"data_version": 1} | members))[0]
        assert result == 0, f"{name}: {result:#x}"

    def hold(self, name):
        """The next event of that name, or "source:name", keeps the setup standing until `release`."""
        assert self._call("hold", name)[0] == 0

    def release(self):
        assert self._call("release")[0] == 0

    def wait_for(self, name):
        """The body of the next event of that name, or "source:name", after the one last waited for."""
        while True:
            while self._seen == len(self.events):
                self._receive()
            self._seen += 1
            if str(self.events[self._seen - 1]) == name:
                return self.events[self._seen - 1].body

    def prepare(self, command_line=""):
        self.run("prepare", command_line=command_line)
        return self.wait_for("prepare_finished")

    def prepare_as_bootstrap(self, command_line=""):
        """Prepares as the bootstrap does: an engine that answers to be loaded again is, from the folder that it
        names, and prepares again."""
        for _ in range(MOST_PASSES):
            answer = self.prepare(command_line)
            if answer["action"] != RELOAD_ENGINE:
                return answer
            self.reload(answer["api_dll_dir"])
        raise AssertionError(f"the engine asked to be loaded again {MOST_PASSES} times")

    def execute(self):
        self.run("execute")
        return self.wait_for("exec_finished")

    def installed(self):
        return {product["id"] for product in self.get("products_info")["products"] if product["installed"]}

    def product_results(self):
        """(product, result) of each run of a product so far."""
        return [(event.source, event.body["result"]) for event in self.events if event.name == "exec_prod_finished"]

    def _read(self):
        for line in self.process.stdout:
            self._lines.put(line.decode().rstrip("\r\n").split("\t"))

    def _receive(self):
        """Takes one line: an event goes into `events`, and an answer is returned."""
        for _ in range(TIME_LIMIT):
            try:
                kind, *fields = self._lines.get(timeout=1)
                break
            except queue.Empty:
                if not self.process.running:
                    raise RuntimeError(f"the host has ended: {self.process.wait()}") from None
        else:
            raise TimeoutError(f"nothing came after {[str(event) for event in self.events]}")
        if kind == "answer":
            return int(fields[0], 16), _body_of(fields[1])
        self.events.append(Event(fields[0], fields[1], _body_of(fields[2])))
        return None

    def _call(self, *fields):
        self.process.stdin.write("\t".join(fields).encode() + b"\n")
        self.process.stdin.flush()
        while not (answer := self._receive()):
            pass
        return answer
