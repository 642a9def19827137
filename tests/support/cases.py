"""Has a probe built on tests/support/cases.h judge many files in one run."""

import random
import struct


def judge(wine, probe, files, *arguments):
    """What the probe reported of each file: a dict, with numbers as ints."""
    files = list(files)
    data = b"".join(struct.pack("<I", len(file)) + file for file in files)
    lines = wine.run(probe, *arguments, input=data).check().text.split("\n")[:-1]
    assert len(lines) == len(files)
    fields = ((field.split("=", 1) for field in line.split("\t")[:-1]) for line in lines)
    return [{name: int(value) if value.isdigit() else value for name, value in line} for line in fields]


def judge_table(wine, probe, table, *arguments):
    """table maps a case's name to its file and to what must be among the things reported of it."""
    reports = judge(wine, probe, (file for file, _ in table.values()), *arguments)
    for (name, (_, expected)), report in zip(table.items(), reports):
        assert {key: report.get(key) for key in expected} == expected, f"{name}: {report}"


def patched(file, offset, replacement):
    return file[:offset] + replacement + file[offset + len(replacement):]


def flipped(file, offset):
    return patched(file, offset, bytes([file[offset] ^ 1]))


def damaged(file, count, offsets=None):
    """Copies that are cut short, and copies with a few bytes changed, anywhere or among the offsets."""
    chance = random.Random(count)
    for _ in range(count // 5):
        yield file[:chance.randrange(len(file))]
    for _ in range(count - count // 5):
        copy = bytearray(file)
        for offset in chance.choices(offsets or range(len(file)), k=chance.randint(1, 3)):
            copy[offset] = chance.choice([0x00, 0x01, 0x7F, 0x80, 0x84, 0xFF, chance.randrange(256)])
        yield bytes(copy)
