"""Writes the interface's language files (.lns) from gettext's .po files.

A message's id is its token, without the "@". A number as its context puts it into that section. The header names the
Windows language id as "X-Language-Id", and the plural rule as "Plural-Forms".
"""

import argparse
import ast
import dataclasses
import itertools
import re
import struct
import zlib
from pathlib import Path

from tools.workbench.tree import BuildTree

ANSI = "cp1252"
HEADER_SIZE = 76
NAME_WIDTH = 13
FORM_SEPARATOR = "\x1e"


def plural(forms):
    """The text that stands for the form which goes with the first number."""
    return "%PF(1;" + FORM_SEPARATOR.join(["", *forms, ")"])


def _string_record(text):
    data = text.encode()
    if len(data) < 0xFE:
        return bytes([len(data)]) + data
    return (struct.pack("<BH", 0xFE, len(data)) if len(data) <= 0xFFFF else struct.pack("<BI", 0xFF, len(data))) + data


def _index_by_hash(texts):
    hashed = {zlib.crc32(name.encode()): text for name, text in texts.items()}
    if len(hashed) != len(texts):
        raise ValueError("two token names of one section have the same CRC-32: rename one")
    return sorted(hashed.items())


@dataclasses.dataclass
class Language:
    id: int
    sections: dict  # by number: the texts by their token names
    form_count: int = 2
    plural_rule: str = "n != 1"
    type: int = 1
    code_page: int = 65001  # With 1250 or 1252, accents are dropped on systems that have another code page.
    libraries: dict = dataclasses.field(default_factory=dict)  # by section number: its resource library's file name

    def to_bytes(self, scramble_table=None):
        def scrambled(data):
            return bytes(a ^ b for a, b in zip(data, itertools.cycle(scramble_table or b"\0")))

        entry = struct.Struct(f"<III{NAME_WIDTH}s")
        rule = self.plural_rule.encode(ANSI)
        rule_at = HEADER_SIZE + entry.size * len(self.sections)
        padding = bytes(-(rule_at + len(rule)) % 4)
        index_at = rule_at + len(rule) + len(padding)

        table, index, strings = b"", b"", b""
        for number, texts in self.sections.items():
            library = self.libraries.get(number, "").encode(ANSI)
            table += entry.pack(self.id << 16 | number, len(texts), index_at + len(index), library)
            for name_hash, text in _index_by_hash(texts):
                index += struct.pack("<II", name_hash, len(strings))
                strings += scrambled(_string_record(text))

        tables = scrambled(table) + scrambled(rule)
        header = struct.pack("<18I", 0x01084D4C, HEADER_SIZE, self.type, bool(scramble_table), self.code_page, 0,
                             len(self.sections), NAME_WIDTH, 0, len(index), index_at, len(strings), index_at + len(index),
                             self.form_count, rule_at, len(rule), len(tables), zlib.crc32(tables))
        return header + struct.pack("<I", zlib.crc32(header)) + tables + padding + index + strings


def _po_messages(text):
    """Each message as its keywords with their texts, but for those that are marked fuzzy."""
    for block in re.split(r"\n\s*\n", text):
        message, keyword = {}, None
        for line in map(str.strip, block.splitlines()):
            if line and not line.startswith("#"):
                if not line.startswith('"'):
                    keyword, line = line.split(maxsplit=1)
                message[keyword] = message.get(keyword, "") + ast.literal_eval(line)
        if message and not (message["msgid"] and re.search(r"^#,.*fuzzy", block, re.MULTILINE)):
            yield message


def read_po(path):
    header, *messages = _po_messages(Path(path).read_text(encoding="utf-8"))
    fields = dict(line.split(": ", 1) for line in header["msgstr"].splitlines())
    count, rule = re.fullmatch(r"nplurals=(\d+); *plural=(.*?);?", fields["Plural-Forms"]).groups()
    language = Language(int(fields["X-Language-Id"], 0), {0: {}}, int(count), rule)
    for message in messages:
        is_plural = "msgid_plural" in message
        forms = [message[f"msgstr[{index}]"] for index in range(int(count))] if is_plural else [message["msgstr"]]
        if all(forms):  # An empty text is one that is not translated yet.
            section = language.sections.setdefault(int(message.get("msgctxt", 0)), {})
            section[message["msgid"]] = plural(forms) if is_plural else forms[0]
    return language


def scramble_table(build):
    return bytes.fromhex(build.settings["KIV_LANGUAGE_SCRAMBLE_TABLE"])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("source", type=Path, help="the .po file")
    parser.add_argument("target", type=Path, help="the .lns file")
    options = parser.parse_args()
    options.target.write_bytes(read_po(options.source).to_bytes(scramble_table(BuildTree.current())))


if __name__ == "__main__":
    main()
