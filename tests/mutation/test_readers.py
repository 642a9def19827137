"""Every reader of outside bytes takes its sample, and survives damaged copies of it.

The damage depends only on the count. For a long run: KIV_MUTATIONS=20000 ./dev --preset checked test mutation
Surviving is ending normally, within the time limit, and without running out of memory: the probe leaves itself only
128 MiB of address space, so that a reader that takes more than that fails where it is seen.
"""

import bz2
import io
import itertools
import os
import zipfile

import pytest

from tests.formats.trust.signed_files import compound
from tests.formats.trust.signed_files.test_programs import table_of
from tests.ipc import wire
from tests.ipc.wire import Message, chunk, envelope, hello, refusal, text, u16, u32, u64
from tests.support.cases import damaged, judge
from tools import languages, packages, signing
from tools.certificates import Identity

COUNT = int(os.environ.get("KIV_MUTATIONS", 300))
BATCH = 1000
OUT_OF_MEMORY = 0xE0010001

CONTENT = b"Some content that is worth compressing. " * 8
RULE = "n%10==1 && n%100!=11 ? 0 : (n%10>=2 && n-1<=4 || n+1>20) ? 1 : 2"
CABINET = packages.cabinet({"one.txt": CONTENT, "two.txt": b"2"})
PACKED = [packages.PackedFile.of(f"folder\\{storage}", CONTENT, storage) for storage in packages.STORAGES]
PACKED_DATA = b"".join(file.stored for file in PACKED)
DIRECTORY = bytes([len(PACKED), 0]) + b"".join(bytes([len(file.record()), 0]) + file.record() for file in PACKED)
CONTROL_FILE = packages.control_file([packages.Offer("notes_2.cab", 1000, "notes", 2)])

KEY = bytes(range(wire.KEY_SIZE))
MESSAGE = Message("engine", "worker", 203, b"payload")


def conversation(*messages, version=1, raw=b""):
    """The raw part of the handshake, and then the messages in chunks, or bare in version 0."""
    return raw + b"".join(chunk(message) if version else message for message in messages)


def keys(*types):
    return [u16(kind) + wire.block(KEY) for kind in types]


# Payloads after their codes: what the engine asks of the worker, the worker's one question to the engine and its answer
# (101, both one record), and the worker's reply (200). Ending the worker (102) has no payload.
FLAG, GUID = b"\1", bytes(range(16))
WORKER_PAYLOADS = {
    101: [text("kiv://notes"), text("C:\\notes"), GUID, text("a32.dll"), text("a64.dll")],
    201: [text("1"), text("Software\\Kiv\\Value"), u32(0x80000002)],
    202: [text("Software\\Kiv"), u32(0x80000002), u32(1)],
    203: [text("C:\\a.txt"), text("C:\\b"), u32(2), u32(1)],
    204: [FLAG, text("C:\\a.txt")],
    205: [text("C:\\b")],
    206: [text("C:\\b")],
    207: [text("C:\\a.txt"), text("Some text\r\n"), u32(1)],
    209: [u64(2), text("C:\\a.txt"), text("C:\\b.txt"), text("C:\\c"), u32(1), u32(1)],
    208: [u64(2), text("C:\\a.txt"), text("C:\\b.txt"), text("C:\\c")],
    210: [u64(2), text("C:\\a"), text("C:\\b"), u64(1), text("SOFTWARE\\KIV\\Setup")],
    300: [text("C:\\a.exe"), u32(7), u64(2), text("C:\\one"), text("C:\\two")],
    301: [FLAG, u32(30000), u32(7)],
    302: [u32(3), text("C:\\logs.cab")],
    401: [text("[steps]\r\nOne=1\r\n"), u32(2)],
    200: [u32(0xE0010002)],
}


def zipped():
    file = io.BytesIO()
    with zipfile.ZipFile(file, "w") as archive:
        archive.writestr(zipfile.ZipInfo("page.html"), CONTENT, zipfile.ZIP_DEFLATED)
    return file.getvalue()


def update_package(directory=DIRECTORY, data=PACKED_DATA):
    return packages.cabinet({"info": bz2.compress(directory), "data": data}, packages.UPDATE_SET_ID)


def keep(folder, batch, numbers, first):
    for number in numbers:
        folder.mkdir(exist_ok=True)
        (folder / str(first + number)).write_bytes(batch[number])


def survive(wine, build, finds, reader, sample, wrap=bytes, offsets=None):
    """`wrap` puts a damaged part into a sound whole, for the damage to get past a checksum. The files that the probe
    does not survive, or that run it out of memory, are left in `finds`."""
    probe = build.tests / "readers_probe.exe"
    copies = map(wrap, itertools.chain([sample], damaged(sample, COUNT, offsets)))
    for first in itertools.count(0, BATCH):
        batch = list(itertools.islice(copies, BATCH))
        if not batch:
            break
        try:
            results = [report["result"] for report in judge(wine, probe, batch, reader)]
        except Exception:
            keep(finds / reader, batch, range(len(batch)), first)
            raise
        assert first or results[0] == 0
        exhausted = [number for number, result in enumerate(results) if result == OUT_OF_MEMORY]
        keep(finds / reader, batch, exhausted, first)
        assert not exhausted, f"out of memory: {finds / reader}"


def signed(build, folder, plain):
    (folder / "plain").write_bytes(plain)
    identities = (Identity.at(build.keys / name) for name in ("signer", "time_stamper"))
    signing.sign(folder / "plain", folder / "signed", *identities)
    return (folder / "signed").read_bytes()


@pytest.mark.parametrize("reader, sample, wrap", [
    ("json", rb'{"a":[1,-2.5e10,true,null,{"b":"\u00e9\ud83d\ude00\n"}],"c":18446744073709551615}', bytes),
    ("install_base_dir", rb'{"data_version":1,"install_base_dir":"C:\\Suite"}', bytes),
    ("products", b'{"data_version":1,"products":["notes","runtime"]}', bytes),
    ("restart_params", b'{"data_version":1,"closeapps":true,"timeout":30000}', bytes),
    ("base64_data", b'{"data_version":1,"base64data":"aGVsbG8="}', bytes),
    ("command_line", b'/mode=offline /install=notes,runtime /packagedir="C:\\a b" /notes.key=1 /silent', bytes),
    ("log_configuration", b"[root]\nAddAppenders = a\nSeverity = All\n\n[a]\nType = Appender\nAppenderType = File\n"
                          b'Size = 1024000\nFileName = "a.log" ; comment\n', bytes),
    ("hello_message", bytes(64), bytes),
    ("router_message", bytes(64), bytes),
    ("server_conversation", conversation(*keys(wire.XK1_KEY, wire.K1K2_KEY),
                                         envelope(wire.REQUEST, 1, MESSAGE.encode()),
                                         envelope(wire.REPLY, 2, MESSAGE.encode()), raw=hello()), bytes),
    ("server_conversation", conversation(*keys(wire.XK1_KEY, wire.K1K2_KEY),
                                         envelope(wire.REQUEST, 1, MESSAGE.encode()), version=0,
                                         raw=hello(3) + hello(0)), bytes),
    ("client_conversation", conversation(*keys(wire.XK1K2_KEY), envelope(wire.REPLY, 1, MESSAGE.encode()),
                                         raw=u16(wire.SUCCESS)), bytes),
    ("client_conversation", conversation(*keys(wire.XK1K2_KEY), envelope(wire.REQUEST, 0, MESSAGE.encode()), version=0,
                                         raw=refusal(wire.WRONG_VERSION) + u16(wire.SUCCESS)), bytes),
    *(pytest.param("worker_request", u32(code) + b"".join(fields), bytes, id=f"worker_request-{code}")
      for code, fields in WORKER_PAYLOADS.items()),
    ("cabinet", CABINET, bytes),
    ("control_file", CONTROL_FILE, bytes),
    ("control_file", CONTROL_FILE.split(b"\n", 2)[2][:-1], lambda part: b"KIVCTF;b\n" + packages.control_record("b", part)),
    ("update_package", DIRECTORY, update_package),
    ("update_package", PACKED_DATA, lambda data: update_package(data=data)),
    ("zip", zipped(), bytes),
    ("language_file", languages.Language(1033, {0: {"Greeting": "Hello", "Other": "x"}}, 3, RULE).to_bytes(), bytes),
    ("plural_rule", RULE.encode(), bytes),
    ("url", b"http://user@setup.kiv.invalid:80/a/../b%20c%C3%A9.html?x=1#top", bytes),
], ids=lambda value: value if isinstance(value, str) else "")
def test_a_format(wine, build, tmp_path, reader, sample, wrap):
    survive(wine, build, tmp_path, reader, sample, wrap)


@pytest.mark.parametrize("kind", ["program", "cabinet", "installer_package"])
def test_a_signed_file_and_its_signature(wine, build, tmp_path, kind):
    plain = {"program": (build.tests / "resource_library.dll").read_bytes(), "cabinet": CABINET,
             "installer_package": compound.write({"small": CONTENT, "large": CONTENT * 20})}[kind]
    file = signed(build, tmp_path, plain)
    headers_and_signature = [*range(1024), *range(max(len(file) - 5000, 0), len(file))]
    survive(wine, build, tmp_path, "signed_file", file, offsets=headers_and_signature)


def test_a_bare_signature(wine, build, tmp_path):
    """The program's, without the header of its table."""
    file = signed(build, tmp_path, (build.tests / "resource_library.dll").read_bytes())
    start, size = table_of(file)
    survive(wine, build, tmp_path, "signature", file[start + 8:start + size])
