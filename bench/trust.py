"""Signs two programs with data behind them and hands them to trust.cpp."""

import random
import sys

from tools import signing
from tools.certificates import Identity
from tools.wine import Prefix
from tools.workbench.tree import BuildTree

build = BuildTree.current()
program = build.bench / "trust_bench.exe"

with Prefix() as prefix:
    files = []
    for mib in 1, 64:
        plain, signed = prefix.drive_c / "plain.exe", prefix.drive_c / f"{mib}.exe"
        plain.write_bytes(program.read_bytes() + random.Random(mib).randbytes(mib << 20))
        signing.sign(plain, signed, Identity.at(build.keys / "signer"), Identity.at(build.keys / "time_stamper"))
        files.append(signed)
    result = prefix.run(program, *files)
print(result.text, end="")
sys.exit(result.code != 0)
