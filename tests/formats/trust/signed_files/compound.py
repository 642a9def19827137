"""Writes small compound files, and finds the fields of existing ones so that a test can spoil them."""

import struct

from tests.support.cases import patched

NONE, END, FAT_SECTOR = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
SIGNATURE = "\5DigitalSignature"
ENTRY = struct.Struct("<64sHBB3I16s20xIQ")
NAME, TYPE, LEFT, RIGHT, CHILD, CLASS_ID, MODIFIED, START, SIZE = 0, 66, 68, 72, 76, 80, 108, 116, 120


class _Sectors:
    def __init__(self, size):
        self.size, self.data, self.links = size, bytearray(), []

    def add(self, content):
        first, count = len(self.links), -(-len(content) // self.size)
        self.data += content.ljust(count * self.size, b"\0")
        self.links += [*range(first + 1, first + count), END][:count]
        return first if count else END

    def table(self, size):
        return struct.pack(f"<{len(self.links)}I", *self.links) + b"\xFF" * (-4 * len(self.links) % size)


def write(members, shift=9):
    """members maps a name to a stream's bytes or to a storage's members."""
    size = 1 << shift
    sectors, mini = _Sectors(size), _Sectors(64)
    entries = [dict(name="Root Entry", content=members, right=NONE)]
    for number, entry in enumerate(entries):
        content = entry["content"]
        if isinstance(content, dict):
            entry.update(kind=1 if number else 5, child=len(entries) if content else NONE, start=0, size=0)
            entries += [dict(name=name, content=content[name], right=len(entries) + index + 1)
                        for index, name in enumerate(content)]
            entries[-1]["right"] = NONE
        else:
            start = (mini if len(content) < 4096 else sectors).add(content)
            entry.update(kind=2, child=NONE, start=start, size=len(content))
    entries[0].update(start=sectors.add(mini.data), size=len(mini.data))
    mini_fat = sectors.add(mini.table(size))
    directory = sectors.add(b"".join(
        ENTRY.pack(e["name"].encode("utf-16-le"), 2 * len(e["name"]) + 2, e["kind"], 1, NONE, e["right"], e["child"],
                   bytes(16) if e["kind"] == 2 else e["name"].encode(), e["start"], e["size"])
        for e in entries))
    fat = range(len(sectors.links), len(sectors.links) + len(sectors.links) // (size // 4 - 1) + 1)
    sectors.links += [FAT_SECTOR] * len(fat)
    header = struct.pack(f"<8s16x5H6x9I{len(fat)}I", bytes.fromhex("D0CF11E0A1B11AE1"), 0x3E, 3 if shift == 9 else 4,
                         0xFFFE, shift, 6, 0, len(fat), directory, 0, 4096, mini_fat, len(mini.table(size)) // size,
                         END, 0, *fat)
    return header.ljust(512, b"\xFF").ljust(size, b"\0") + sectors.data + sectors.table(size)


class Compound:
    """A file with sectors of 512 bytes and no more FAT sectors than its header lists."""

    def __init__(self, file):
        self.file = file
        offsets = [512 * (sector + 1) + 128 * index for sector in self.chain(self.word(48)) for index in range(4)]
        self.names = [file[at:at + 64].decode("utf-16-le").split("\0")[0] for at in offsets]
        self.entries = dict(zip(self.names, offsets))

    def word(self, offset):
        return struct.unpack_from("<I", self.file, offset)[0]

    def link(self, sector):
        """Where the FAT names the sector's successor."""
        return 512 * (self.word(76 + 4 * (sector // 128)) + 1) + 4 * (sector % 128)

    def chain(self, sector):
        sectors = []
        while sector != END:
            sectors.append(sector)
            sector = self.word(self.link(sector))
        return sectors

    def field(self, name, field):
        return self.word(self.entries[name] + field)

    def with_word(self, offset, value):
        return patched(self.file, offset, struct.pack("<I", value))

    def with_field(self, name, field, value):
        return self.with_word(self.entries[name] + field, value)
