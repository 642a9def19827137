"""Every reader of outside bytes takes its sample, and survives damaged copies of it.

The damage depends only on the count. For a long run: KIV_MUTATIONS=20000 ./dev --preset checked test mutation
"""

import bz2
import io
import os
import zipfile

import pytest

from tests.formats.trust.signed_files import compound
from tests.support.cases import damaged, judge
from tests.worker.engine_side import count, text, u32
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


def zipped():
    file = io.BytesIO()
    with zipfile.ZipFile(file, "w") as archive:
        archive.writestr(zipfile.ZipInfo("page.html"), CONTENT, zipfile.ZIP_DEFLATED)
    return file.getvalue()


def update_package(directory=DIRECTORY, data=PACKED_DATA):
    return packages.cabinet({"info": bz2.compress(directory), "data": data}, packages.UPDATE_SET_ID)


def survive(wine, build, reader, sample, wrap=bytes, offsets=None):
    """`wrap` puts a damaged part into a sound whole, for the damage to get past a checksum."""
    probe = build.tests / "readers_probe.exe"
    files = [wrap(file) for file in (sample, *damaged(sample, COUNT, offsets))]
    results = [report["result"] for at in range(0, len(files), BATCH)
               for report in judge(wine, probe, files[at:at + BATCH], reader)]
    assert results[0] == 0
    assert OUT_OF_MEMORY not in results


@pytest.mark.parametrize("reader, sample, wrap", [
    ("json", rb'{"a":[1,-2.5e10,true,null,{"b":"\u00e9\ud83d\ude00\n"}],"c":18446744073709551615}', bytes),
    ("command_line", b'/mode=offline /install=notes,runtime /packagedir="C:\\a b" /notes.key=1 /silent', bytes),
    ("log_configuration", b"[root]\nAddAppenders = a\nSeverity = All\n\n[a]\nType = Appender\nAppenderType = File\n"
                          b'Size = 1024000\nFileName = "a.log" ; comment\n', bytes),
    ("hello_message", bytes(64), bytes),
    ("router_message", bytes(64), bytes),
    ("worker_request", text("C:\\a.exe") + u32(7) + count(2) + text("C:\\one") + text("C:\\two"), bytes),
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
def test_a_format(wine, build, reader, sample, wrap):
    survive(wine, build, reader, sample, wrap)


@pytest.mark.parametrize("kind", ["program", "cabinet", "installer_package"])
def test_a_signed_file_and_its_signature(wine, build, tmp_path, kind):
    plain = {"program": (build.tests / "resource_library.dll").read_bytes(), "cabinet": CABINET,
             "installer_package": compound.write({"small": CONTENT, "large": CONTENT * 20})}[kind]
    (tmp_path / "plain").write_bytes(plain)
    signing.sign(tmp_path / "plain", tmp_path / "signed", *(Identity.at(build.keys / name) for name in ("signer", "time_stamper")))
    signed = (tmp_path / "signed").read_bytes()
    headers_and_signature = [*range(1024), *range(max(len(signed) - 5000, 0), len(signed))]
    survive(wine, build, "signed_file", signed, offsets=headers_and_signature)
