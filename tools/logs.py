"""Prints log files in the clear, with the keys of a build tree."""

import argparse
import base64
import binascii
import codecs
import functools
import itertools
import re
import uuid
from dataclasses import dataclass
from pathlib import Path

from tools.workbench.shell import CHECKOUT
from tools.workbench.tree import BuildTree

_KEY_COUNT = 16
_SOURCE_FOLDERS = ("src", "standins", "sample", "tests", "bench")
_MARKER = b"a"
_HASH_PRIME = 0x100000001B3
_STANDARD_LINE = re.compile(
    r"\[(?P<logger>[^\]]*)\] (?P<severity>[A-Z]+) (?P<time>\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}) (?P<host>.*?)"
    r" PID:(?P<pid>\d+) THID:(?P<thread>\d+) ID:(?P<file_id>[^:]+):(?P<line>\d+)\.(?P<build>\d+)"
    r"\.(?P<revision>[^.]+)\.(?P<product>\d+) MSG:(?P<message>.*)",
    re.DOTALL,
)
_BEGAN = re.compile(r"'BEGAN:(?P<file_id>[0-9a-f-]{36}):(?P<line>\d+)'")
_SCRAMBLED_WORD = re.compile(r"(?<![A-Za-z0-9+/])a[A-Za-z0-9+/]{3,}={0,2}")


@dataclass(frozen=True)
class Record:
    """The fields of a standard line, as they are written but for the message, which is in the clear."""

    logger: str
    severity: str
    time: str
    host: str
    pid: str
    thread: str
    file_id: str
    line: str
    build: str
    revision: str
    product: str
    message: str

    @property
    def source(self):
        """The path of the source file that traced, or its id if the checkout has no such file."""
        return _source_paths().get(self.file_id, self.file_id)

    @property
    def began(self):
        """Where the failure that an error line reports began, as (path or id, line), or None."""
        match = _BEGAN.search(self.message)
        return match and (_source_paths().get(match["file_id"], match["file_id"]), int(match["line"]))

    def __str__(self):
        message = _BEGAN.sub(lambda match: f"'BEGAN:{_source_paths().get(match['file_id'], match['file_id'])}:"
                             f"{match['line']}'", self.message).replace("\v", "\n    ")
        where = f"{self.pid}/{self.thread} [{self.logger}] {self.source}:{self.line}"
        return f"{self.time} {self.severity:6} {where} {message}"


def source_id(path):
    """The id that traces of a source file carry, as src/base/source_id.h makes it."""
    value = 0xCBF29CE484222325
    for byte in path.encode():
        value = (value ^ byte) * _HASH_PRIME % 2**64
    return str(uuid.UUID(int=value << 64 | value * _HASH_PRIME % 2**64))


@functools.cache
def _source_paths():
    files = (file for folder in _SOURCE_FOLDERS for file in (CHECKOUT / folder).rglob("*"))
    paths = (file.relative_to(CHECKOUT).as_posix() for file in files if file.suffix in (".cpp", ".h"))
    return {source_id(path): path for path in paths}


def keys_of(build):
    """The keys with which the programs of a build tree scramble."""
    data = bytes.fromhex("".join(re.findall("[0-9A-Fa-f]{2}", build.settings["KIV_LOG_SCRAMBLE_KEYS"])))
    size = len(data) // _KEY_COUNT
    return [data[start:start + size] for start in range(0, len(data), size)]


def files_in(prefix):
    """The log files that have been written in a Wine prefix, by their names."""
    folders = ("KivSetupLog", "Kiv/log/setup1")
    return {file.name: file for folder in folders for file in prefix.drive_c.glob(f"users/*/AppData/Local/{folder}/*.log")}


def unscramble(text, keys):
    """The message behind a scrambled text. Any other text, a sealed one included, is returned as it is."""
    if not text.startswith("a"):
        return text
    try:
        payload = base64.b64decode(text[1:], validate=True)
        clear = bytes(byte ^ mask for byte, mask in zip(payload[1:], itertools.cycle(keys[payload[0]])))
        return clear[1:].decode() if clear.startswith(_MARKER) else text
    except (binascii.Error, IndexError, UnicodeDecodeError):
        return text


def read_lines(path):
    """The lines of a log file as they are stored."""
    data = Path(path).read_bytes()
    text = data.decode("utf-16" if data.startswith(codecs.BOM_UTF16_LE) else "utf-8-sig", errors="replace")
    # Not splitlines: a vertical tab stands for a line break inside a message.
    return text.removesuffix("\r\n").split("\r\n") if text else []


def parse_line(line, keys):
    """The record of a standard line, or None for a line of another layout."""
    match = _STANDARD_LINE.fullmatch(line)
    return match and Record(**{**match.groupdict(), "message": unscramble(match["message"], keys)})


def read_records(path, keys):
    """The records of a log file that holds only standard lines."""
    records = []
    for line in read_lines(path):
        if not (record := parse_line(line, keys)):
            raise ValueError(f"{path}: not a standard log line: {line!r}")
        records.append(record)
    return records


def render(path, keys):
    """A log file of any layout as text for a person."""

    def clear(line):
        return str(parse_line(line, keys) or _SCRAMBLED_WORD.sub(lambda word: unscramble(word[0], keys), line))

    return "".join(f"{clear(line)}\n" for line in read_lines(path))


def main():
    parser = argparse.ArgumentParser(prog="python3 -m tools.logs", description=__doc__)
    parser.add_argument("--build", type=BuildTree, default=BuildTree.current(), help="the tree that built the programs")
    parser.add_argument("files", type=Path, nargs="+")
    options = parser.parse_args()
    for file in options.files:
        print(render(file, keys_of(options.build)), end="")


if __name__ == "__main__":
    main()
