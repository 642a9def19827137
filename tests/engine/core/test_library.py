"""The built kivsetupapix.dll, from outside."""

import re
import subprocess


def test_it_exports_the_four_entry_points_and_nothing_else(build):
    listing = subprocess.check_output(["i686-w64-mingw32-objdump", "-p", build.bin / "kivsetupapix.dll"], text=True)
    names = re.findall(r"^\t\[ *\d+\] (\w+)$", listing, re.MULTILINE)
    assert sorted(names) == ["GetKivObject", "GetLockCount", "KivModuleFinish", "KivModuleInit"]


def test_it_unloads_with_no_thread_left_and_loads_again(wine, build):
    result = wine.run(build.tests / "unload_probe.exe", wine.name(build.bin / "kivsetupapix.dll"))
    assert result.code == 0
    assert result.text.splitlines() == ['foreign=E0010002 {"products":[]} locks=1,0 loaded=0 threads=1'] * 2
