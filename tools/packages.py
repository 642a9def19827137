"""Writes what the update servers publish: update packages, and the control files that list them."""

import base64
import bz2
import dataclasses
import lzma
import struct
import zlib

ANSI = "cp1252"
UPDATE_SET_ID = 0x494B
BLOCK_SIZE = 32768


def cabinet(members, set_id=0):
    """A cabinet of one folder, stored without compression. members maps names to contents."""
    entries, offset = [], 0
    for name, content in members.items():
        first_of_january_1980, archive = 0x21, 0x20
        entries.append(struct.pack("<IIHHHH", len(content), offset, 0, first_of_january_1980, 0, archive))
        entries.append(name.encode(ANSI) + b"\0")
        offset += len(content)
    table = b"".join(entries)
    data = b"".join(members.values())
    pieces = [data[at:at + BLOCK_SIZE] for at in range(0, len(data), BLOCK_SIZE)]
    blocks = b"".join(struct.pack("<IHH", 0, len(piece), len(piece)) + piece for piece in pieces)

    header, folder = struct.Struct("<4s4xI4xI4xBBHHHHH"), struct.Struct("<IHH")
    table_at = header.size + folder.size
    blocks_at = table_at + len(table)
    return (header.pack(b"MSCF", blocks_at + len(blocks), table_at, 3, 1, 1, len(members), 0, set_id, 0)
            + folder.pack(blocks_at, len(pieces), 0) + table + blocks)


def _counted(length_format, data):
    return struct.pack(length_format, len(data)) + data


# A dictionary of one mebibyte, and the property byte that says so.
LZMA2_FILTERS, LZMA2_PROPERTY = [{"id": lzma.FILTER_LZMA2, "dict_size": 1 << 20}], b"\x10"


def _lzma2(content):
    return LZMA2_PROPERTY + lzma.compress(content, lzma.FORMAT_RAW, filters=LZMA2_FILTERS)


# For each way to store a file: the flag of its record, and what compresses it.
STORAGES = {"stored": (0, bytes), "bzip2": (0, bz2.compress), "lzma2": (0x800, _lzma2)}


@dataclasses.dataclass
class PackedFile:
    """One file of an update package."""

    name: str
    stored: bytes
    size: int
    crc: int
    flags: int

    @classmethod
    def of(cls, name, content, storage="lzma2"):
        flags, compress = STORAGES[storage]
        stored = compress(content)
        # Equal sizes are what marks a file as stored, so compressed bytes of just that size would be misread.
        if len(stored) == len(content):
            flags, stored = 0, content
        return cls(name, stored, len(content), zlib.crc32(content), flags)

    def content(self):
        if len(self.stored) == self.size:
            return self.stored
        if self.flags & STORAGES["lzma2"][0]:
            return lzma.decompress(self.stored.removeprefix(LZMA2_PROPERTY), lzma.FORMAT_RAW, filters=LZMA2_FILTERS)
        return bz2.decompress(self.stored)

    def record(self):
        kind, second_name = 1, b""
        return (struct.pack("<I", self.flags) + _counted("B", self.name.encode(ANSI)) + bytes([kind])
                + _counted("B", second_name) + struct.pack("<HHIII", 0, 0, len(self.stored), self.size, self.crc))


def _cabinet_members(data):
    """The members of a cabinet that `cabinet` wrote, by name."""
    header, folder, entry, block = (struct.Struct(layout) for layout in ("<4s4xI4xI4xBBHHHHH", "<IHH", "<IIHHHH", "<IHH"))
    signature, _, table_at, _, _, _, count, *_ = header.unpack_from(data)
    if signature != b"MSCF":
        raise ValueError("not a cabinet")
    blocks_at, block_count, _ = folder.unpack_from(data, header.size)
    pieces, at = [], blocks_at
    for _ in range(block_count):
        _, size, _ = block.unpack_from(data, at)
        pieces.append(data[at + block.size:at + block.size + size])
        at += block.size + size
    content = b"".join(pieces)
    members, at = {}, table_at
    for _ in range(count):
        size, offset, *_ = entry.unpack_from(data, at)
        end = data.index(b"\0", at + entry.size)
        members[data[at + entry.size:end].decode(ANSI)] = content[offset:offset + size]
        at = end + 1
    return members


def files_of_update_package(data):
    """The files of an update package that `update_package` wrote."""
    members = _cabinet_members(data)
    directory, stored, files, at, stored_at = bz2.decompress(members["info"]), members["data"], [], 2, 0
    for _ in range(struct.unpack_from("<H", directory)[0]):
        (length,) = struct.unpack_from("<H", directory, at)
        record, at = directory[at + 2:at + 2 + length], at + 2 + length
        (flags,) = struct.unpack_from("<I", record)
        name_end = 5 + record[4]
        second_name_end = name_end + 2 + record[name_end + 1]
        _, _, stored_size, size, crc = struct.unpack_from("<HHIII", record, second_name_end)
        files.append(PackedFile(record[5:name_end].decode(ANSI), stored[stored_at:stored_at + stored_size], size, crc,
                                flags))
        stored_at += stored_size
    return files


def update_package(files):
    directory = struct.pack("<H", len(files)) + b"".join(_counted("<H", file.record()) for file in files)
    return cabinet({"info": bz2.compress(directory), "data": b"".join(file.stored for file in files)}, UPDATE_SET_ID)


@dataclasses.dataclass
class Offer:
    """One line of a control file: the package that holds a build of a component."""

    file_name: str
    size: int
    component: str
    build: int

    def record(self):
        has_items = 0x2
        return (struct.pack("<IIH", has_items, 0, 1) + _counted("B", self.component.encode(ANSI))
                + struct.pack("<H", self.build))


def control_record(kind, payload):
    if len(payload) > 0xFFFF:
        raise ValueError("a record of a control file holds at most 65,535 bytes")
    return f"{kind}{len(payload):04x}{zlib.crc32(payload):08x}\n".encode() + payload + b"\n"


def _records_of_control_file(data):
    """The payloads of a control file's records, each checked against its length and CRC-32."""
    magic = b"KIVCTF;b\n"
    if not data.startswith(magic):
        raise ValueError("not a control file")
    # Its kind, the length and the CRC-32 of the payload in hexadecimal, and a line end, as `control_record` writes.
    payloads, at, header = [], len(magic), 1 + 4 + 8 + 1
    while at < len(data):
        length, crc = int(data[at + 1:at + 5], 16), int(data[at + 5:at + 13], 16)
        payload = data[at + header:at + header + length]
        if data[at:at + 1] != b"b" or len(payload) != length or zlib.crc32(payload) != crc:
            raise ValueError("a record of the control file is damaged")
        payloads.append(payload)
        at += header + length + 1
    return payloads


def offers_of_control_file(data):
    """The offers of a control file that `control_file` wrote."""
    offers = []
    for payload in _records_of_control_file(data):
        *lines, encoded = payload.split(b"\n")
        binary, at = bz2.decompress(base64.b64decode(encoded, validate=True)), 0
        for line in lines:
            (length,) = struct.unpack_from("<H", binary, at)
            record, at = binary[at + 2:at + 2 + length], at + 2 + length
            # Offer.record: ten bytes, the component's name counted by a byte, and the build.
            name_end = 11 + record[10]
            file_name, size = line.decode(ANSI).split(" ")
            offers.append(Offer(file_name, int(size, 16), record[11:name_end].decode(ANSI),
                                struct.unpack_from("<H", record, name_end)[0]))
    return offers


def control_file(offers):
    records, offers_in_a_record = [], 100
    for at in range(0, len(offers), offers_in_a_record):
        some = offers[at:at + offers_in_a_record]
        lines = "".join(f"{offer.file_name} {offer.size:x}\n" for offer in some).encode(ANSI)
        binary = b"".join(_counted("<H", offer.record()) for offer in some)
        records.append(control_record("b", lines + base64.b64encode(bz2.compress(binary))))
    return b"KIVCTF;b\n" + b"".join(records)
