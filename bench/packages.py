"""Packs 200 files of 512 KiB for packages.cpp to unpack."""

import dataclasses
import random

from tools.packages import PackedFile, cabinet, update_package
from tools.wine import Prefix
from tools.workbench.tree import BuildTree

chance = random.Random(1)
words = [chance.randbytes(16) for _ in range(2000)]
content = b"".join(chance.choices(words, k=32768))
packed = PackedFile.of("", content)
names = [str(number) for number in range(200)]

with Prefix() as wine:
    (wine.drive_c / "one.lzma2").write_bytes(packed.stored)
    (wine.drive_c / "update.bin").write_bytes(update_package([dataclasses.replace(packed, name=name) for name in names]))
    (wine.drive_c / "stored.cab").write_bytes(cabinet(dict.fromkeys(names, content)))
    print(wine.run(BuildTree.current().bench / "packages_bench.exe", timeout=900).check().text, end="")
