"""Packs a sample with the formats' own tools and hands it to decompression.cpp."""

import bz2
import lzma
import random
import sys

from tools.wine import Prefix
from tools.workbench.tree import BuildTree

chance = random.Random(1)
words = [chance.randbytes(chance.randint(2, 12)) for _ in range(5000)]
sample = b"".join(chance.choices(words, k=600_000))
dictionary_of_1_mib = b"\x10"
raw_lzma2 = lzma.compress(sample, lzma.FORMAT_RAW, filters=[{"id": lzma.FILTER_LZMA2, "dict_size": 1 << 20}])

with Prefix() as prefix:
    bzip2_file, lzma2_file = prefix.drive_c / "sample.bz2", prefix.drive_c / "sample.lzma2"
    bzip2_file.write_bytes(bz2.compress(sample))
    lzma2_file.write_bytes(dictionary_of_1_mib + raw_lzma2)
    result = prefix.run(BuildTree.current().bench / "decompression_bench.exe", bzip2_file, lzma2_file, len(sample))
print(result.text, end="")
sys.exit(result.code != 0)
