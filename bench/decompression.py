"""Packs a sample with bzip2 and, as update packages hold it, with LZMA2, and hands it to decompression.cpp."""

import bz2
import random
import sys

from tools.packages import PackedFile
from tools.wine import Prefix
from tools.workbench.tree import BuildTree

chance = random.Random(1)
words = [chance.randbytes(chance.randint(2, 12)) for _ in range(5000)]
sample = b"".join(chance.choices(words, k=600_000))

with Prefix() as prefix:
    bzip2_file, lzma2_file = prefix.drive_c / "sample.bz2", prefix.drive_c / "sample.lzma2"
    bzip2_file.write_bytes(bz2.compress(sample))
    lzma2_file.write_bytes(PackedFile.of("", sample, "lzma2").stored)
    result = prefix.run(BuildTree.current().bench / "decompression_bench.exe", bzip2_file, lzma2_file, len(sample))
print(result.text, end="")
sys.exit(result.code != 0)
