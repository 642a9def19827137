"""The two homes of the machine id, judged by Wine's reg and Python's Blowfish."""

import hashlib
import os
import re
import shutil
import struct
import uuid
import zlib

import pytest

from tests.support import blowfish

INSTALL_DATE = 4000000000
NAME = str(uuid.UUID(bytes=hashlib.md5(f"KivCSCommonMachineIdManager::createMachineId{INSTALL_DATE}".encode()).digest()))
KEY = f"SOFTWARE\\Classes\\Wow6432Node\\CLSID\\{{{NAME.upper()}}} "
LEGACY = "SOFTWARE\\Wow6432Node\\Kiv"
ID, UNKNOWN = "0123456789abcdef" * 2, "f" * 32
DAMAGED, PATH_NOT_FOUND = 0xE0019408, 0xE001003E
ANOTHER_USER = 4242  # Wine reads a file of another host user as owned by S-1-5-7.
HIDDEN = 0x2


def store_of(machine_id, key, check=None):
    texts = machine_id, check or f"{zlib.crc32(machine_id.encode()):08x}"
    plain = b"".join(struct.pack("<Q", len(text)) + text.encode("utf-16-le") for text in texts)
    return blowfish.encrypt(key, plain)


class Machine:
    def __init__(self, wine, build):
        self.wine, self.probe = wine, build.tests / "machine_id_probe.exe"
        self.key = build.settings["KIV_MACHINE_ID_STORE_KEY"].encode()
        self.store = wine.drive_c / "ProgramData" / "Common Files" / f"{NAME.upper()}.dat"

    def run(self, *arguments):
        return self.wine.run(self.probe, *arguments).check().text

    def warnings(self, mode):
        return self.wine.run(self.probe, mode).check().errors.splitlines()

    def ask(self, mode):
        result, machine_id, hardware_id, identity = self.run(mode).split()
        assert identity == f"{machine_id}-{hardware_id}"
        return int(result), machine_id

    def write(self, key, name, value, kind="REG_SZ"):
        self.wine.builtin("reg", "add", f"HKLM\\{key}", "/v", name, "/t", kind, "/d", value, "/f").check()

    def delete(self, key):
        self.wine.builtin("reg", "delete", f"HKLM\\{key}", "/f")

    def write_store(self, content):
        self.store.parent.mkdir(exist_ok=True)
        self.store.write_bytes(content)

    def registered(self):
        answer = self.wine.builtin("reg", "query", f"HKLM\\{KEY}", "/v", "data")
        return answer.text.split()[-1] if answer.code == 0 else None

    def holds(self, machine_id):
        return (self.registered(), self.store.read_bytes()) == (machine_id, store_of(machine_id, self.key))


@pytest.fixture
def machine(wine, build):
    clean = Machine(wine, build)
    clean.write("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "InstallDate", INSTALL_DATE, "REG_DWORD")
    yield clean
    clean.delete(KEY)
    clean.delete(LEGACY)
    for made in clean.store.parent.parent.glob("Common Files*"):
        shutil.rmtree(made, ignore_errors=True)


def test_reading_creates_nothing_and_creating_writes_both_copies(machine):
    assert machine.ask("read") == (PATH_NOT_FOUND, UNKNOWN)
    assert not machine.store.parent.exists()
    assert machine.wine.builtin("reg", "query", f"HKLM\\{KEY}").code != 0

    result, made = machine.ask("create")
    assert result == 0 and re.fullmatch("[0-9a-f]{32}", made) and made != UNKNOWN
    assert machine.holds(made)
    assert machine.ask("read") == machine.ask("create") == (0, made)


def test_the_store_restores_the_registry(machine):
    machine.write_store(store_of(ID, machine.key))
    assert (machine.ask("read"), machine.registered()) == ((0, ID), None)
    machine.write(KEY, "data", ID[1:])
    assert machine.ask("create") == (0, ID)
    assert machine.holds(ID)


def test_the_registry_restores_a_store_that_is_missing_or_damaged(machine):
    machine.write(KEY, "data", ID)
    assert (machine.ask("read"), machine.store.exists()) == ((0, ID), False)
    for _ in "missing", "damaged":
        assert machine.ask("create") == (0, ID)
        assert machine.holds(ID)
        machine.write_store(b"x" * 200)


def test_a_key_that_may_not_be_written_still_gives_its_id(machine):
    machine.write(KEY, "data", ID)
    machine.run("lock", KEY)
    refused = machine.wine.builtin("reg", "add", f"HKLM\\{KEY}", "/v", "other", "/f").code != 0
    answer = machine.ask("create")
    machine.run("unlock", KEY)
    assert refused and answer == (0, ID)
    assert machine.holds(ID)


def test_the_store_is_not_written_through_a_linked_folder(machine, tmp_path):
    victim = tmp_path / machine.store.name
    victim.write_bytes(b"precious")
    machine.store.parent.symlink_to(tmp_path)
    try:
        answer = machine.ask("create")
    finally:
        machine.store.parent.unlink()
    assert answer == (0, machine.registered())
    assert victim.read_bytes() == b"precious"


# Any user may make the store's folder first and choose the id that statistics and crash reports carry.
@pytest.mark.parametrize("planted", ["folder", "file"])
def test_a_store_that_another_user_may_change_is_ignored_and_a_new_one_written(machine, planted):
    machine.write_store(store_of(ID, machine.key))
    os.chown(machine.store, ANOTHER_USER, ANOTHER_USER)
    if planted == "folder":
        os.chown(machine.store.parent, ANOTHER_USER, ANOTHER_USER)
    result, _ = machine.ask("read")
    assert result != 0 and machine.ask("read")[1] == UNKNOWN
    refused = machine.store.parent if planted == "folder" else machine.store
    warnings = machine.warnings("read")
    assert any(f"'STR:{machine.wine.name(refused)}', 'STR:S-1-5-7'" in line for line in warnings), warnings

    result, made = machine.ask("create")
    assert result == 0 and re.fullmatch("[0-9a-f]{32}", made) and made not in (ID, UNKNOWN)
    assert machine.holds(made) and machine.store.stat().st_uid == os.getuid()
    assert int(os.getxattr(machine.store, "user.DOSATTRIB").rstrip(b"\0"), 16) & HIDDEN  # Wine keeps it there.
    assert machine.ask("read") == (0, made)
    if planted == "folder":
        (aside,) = machine.store.parent.parent.glob("Common Files.moved-*")
        assert (aside / machine.store.name).read_bytes() == store_of(ID, machine.key)
        assert machine.store.parent.stat().st_mode & 0o7 == 0


def test_a_damaged_store_gives_no_id(machine):
    machine.write(KEY, "data", ID[1:])
    good = store_of(ID, machine.key)
    for content in b"", good[:95], store_of(ID, b"another key"), store_of(ID, machine.key, check="00000000"):
        machine.write_store(content)
        assert machine.ask("read") == (DAMAGED, UNKNOWN)


def test_the_newest_legacy_id_is_taken_over(machine):
    for version, value in (10, ""), (9, ID), (8, "8" * 32):
        machine.write(f"{LEGACY}\\Kiv{version}\\Pelion\\Prevalence", "MID", value)
    assert machine.ask("create") == (0, ID)
    assert machine.holds(ID)


def test_the_hardware_id_is_the_digest_of_the_firmwares_uuid(machine):
    table = bytes.fromhex(machine.run("firmware"))[8:]
    while table[0] != 1:
        table = table[table.index(b"\0\0", table[1]) + 2:]
    assert machine.run("read").split()[2] == hashlib.sha1(str(uuid.UUID(bytes=table[8:24])).encode()).hexdigest()
