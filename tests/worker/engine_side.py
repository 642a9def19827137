"""Drives the real worker through engine_side_probe, and writes requests without the code under test."""

import shutil
import subprocess
from pathlib import Path

from tests.ipc.wire import text, u32, u64
from tools import logs

INVALID_ARGUMENT, INVALID_DATA, END_OF_DATA, NOT_CONNECTED = 0xE0010002, 0xE0010045, 0xE001018B, 0xE0010127
SHARE_NOTHING, SHARE_READ, SHARE_READ_AND_WRITE, SHARE_READ_AND_DELETE = 0, 1, 3, 5
WORKER = "kivsetupwrkx.exe"


def failed(code):
    return code >= 0x80000000


def tamper(program):
    """Changes the stub's message, so that the program would still run."""
    content = program.read_bytes()
    assert b"This program" in content
    program.write_bytes(content.replace(b"This program", b"That program", 1))


def worker_log(wine, build):
    file, = (file for file in logs.files_in(wine).values() if file.name == "setup_worker.log")
    return logs.render(file, logs.keys_of(build))


class EngineSide:
    """An engine's process, for use in a `with`. Its folder is a new one that also holds the worker and the storage."""

    def __init__(self, wine, build, folder, env=None, current=None):
        """`env` is added to the environment of the engine, and so of the worker; `current` is their current folder."""
        self.wine, self.folder = wine, folder
        folder.mkdir()
        for file in (build.tests / "engine_side_probe.exe", build.bin / WORKER, build.bin / "kivfmwbasex.dll"):
            shutil.copy(file, folder)
        self.process = wine.start(folder / "engine_side_probe.exe", stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  env=env, **({"cwd": current} if current else {}))

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.end()

    def end(self):
        self.process.stdin.close()
        self.process.stdout.close()
        assert self.process.wait().code in (0, 1)  # The second is that of a killed process.

    def _encode(self, argument):
        if isinstance(argument, Path):
            argument = self.wine.name(argument)
        if isinstance(argument, str):
            return argument.encode("utf-16-le")
        return u32(argument) if isinstance(argument, int) else argument

    def ask(self, command, *arguments):
        """The result code and the bytes of the answer."""
        words = [command] + ["x" + self._encode(argument).hex() for argument in arguments]
        self.process.stdin.write(" ".join(words).encode() + b"\n")
        self.process.stdin.flush()
        code, data = self.process.stdout.readline().decode().split(" ")
        return int(code, 16), bytes.fromhex(data)

    def __call__(self, command, *arguments):
        return self.ask(command, *arguments)[0]

    def number(self, command, *arguments):
        code, data = self.ask(command, *arguments)
        assert code == 0, hex(code)
        return int.from_bytes(data, "little")

    def start_worker(self):
        """Answers the worker's process id."""
        return self.number("start", self.folder)

    def stop_worker(self):
        """Answers the worker's exit code."""
        return self.number("stop")

    def send(self, target, code, payload=b""):
        """The reply's code and payload."""
        result, data = self.ask("send", target, code, payload)
        assert result == 0, hex(result)
        return int.from_bytes(data[:4], "little"), data[4:]

    def request(self, code, *fields):
        """The result that the worker replies with. A Path among the fields becomes a text."""
        payload = b"".join(text(self.wine.name(field)) if isinstance(field, Path) else field for field in fields)
        status, body = self.send("worker", code, payload)
        assert (status, len(body)) == (200, 4)
        return int.from_bytes(body, "little")

    def arm_cleanup(self, program, process_id, *folders):
        return self.request(300, program or text(""), u32(process_id), u64(len(folders)), *folders)
