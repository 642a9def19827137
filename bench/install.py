"""Installs one product of several sizes with the built engine and the real worker."""

import dataclasses
import os
import re
import shutil
import statistics
import time

from bench.support.measure import median_by, report
from tests.support.setup.host import EngineHost
from tests.support.setup.machine import Machine
from tests.support.setup.package import SamplePackage
from tests.support.timing import alternate, seconds
from tools.wine import Prefix
from tools.workbench.tree import BuildTree

KIB, MIB = 1 << 10, 1 << 20
ROUNDS = 5
# Each file goes into two places, the product's folder and the copy for repairs, and is written once for each: a third
# write, as into a staging folder of its own, takes the ratio past 2.
PLACES_TARGET = 1.75
PROGRAMS = {"engine": "kivsetupx.exe", "worker": "kivsetupwrkx.exe"}
build = BuildTree.current()


@dataclasses.dataclass
class Install:
    whole: float
    execute: float
    peaks: dict


def peak_of(machine, program):
    return max(int(re.search(r"VmHWM:\s*(\d+)", (process / "status").read_text())[1]) * KIB
               for process in machine.processes(program))


def install(machine, package):
    machine.wipe()
    start = time.perf_counter()
    with EngineHost(machine.wine, package.folder) as engine:
        engine.prepare("/install=runtime")
        execute = seconds(engine.execute)
        peaks = {name: peak_of(machine, program) for name, program in PROGRAMS.items()}
    whole = time.perf_counter() - start
    assert machine.files_of("runtime") == package.payload("runtime")
    return Install(whole, execute, peaks)


def update(machine, package, files):
    """Over an install of build 1 of the same files, each of which it replaces: how long the update takes."""
    install(machine, package)
    package.set_component("runtime", "payload", 2, files)
    with EngineHost(machine.wine, package.folder) as engine:
        engine.set("offline")
        start = time.perf_counter()
        assert engine.prepare("/update")["result"] == 0
        took = time.perf_counter() - start
    assert (machine.version_of("runtime"), machine.files_of("runtime")) == ("2.0", files)
    return took


def plain_copies(machine, package, *options, replacing=False, places=False):
    """Between the same folders: a file is staged, installed and backed up, or with `places` copied only into the two
    places that keep it. `replacing` copies them all once before, and times only the second copies, which replace the
    installed and backed up ones."""
    machine.wipe()
    source, staged = package.folder_of("runtime"), machine.temp / "install/runtime"
    pairs = [source, staged, staged, machine.base / "runtime", source, machine.backup / "runtime"]
    if places:
        pairs = [source, machine.base / "runtime", source, machine.backup / "runtime"]
    if replacing:
        machine.wine.run(build.bench / "install_bench.exe", *pairs).check()
        shutil.rmtree(staged)
    return float(machine.wine.run(build.bench / "install_bench.exe", *options, *pairs).check().text)


def payload_of(package, count, size):
    """Build 1 of `count` files and the version file in the package, and build 2 of the same."""
    files = {f"{number}.bin": os.urandom(size) for number in range(count)}
    package.set_component("runtime", "payload", 1, {"version.txt": b"1.0"} | files)
    return {"version.txt": b"2.0"} | files


def median_install(installs):
    return median_by(installs, key=lambda run: run.execute)


with Prefix() as wine:
    machine = Machine(wine)
    sizes = {"one": (1, MIB), "large": (200, MIB // 2), "few": (100, KIB), "many": (1000, KIB)}
    packages = {name: SamplePackage(build, wine.drive_c / name) for name in sizes}
    for name, (count, size) in sizes.items():
        payload_of(packages[name], count, size)

    # Each install takes its turn with the others and with plain copies of its own files, so that a change of the load
    # falls on all of them.
    one, large, plain, places, few, few_plain, many, many_plain = alternate(
        lambda: install(machine, packages["one"]), lambda: install(machine, packages["large"]),
        lambda: plain_copies(machine, packages["large"]), lambda: plain_copies(machine, packages["large"], places=True),
        lambda: install(machine, packages["few"]), lambda: plain_copies(machine, packages["few"]),
        lambda: install(machine, packages["many"]), lambda: plain_copies(machine, packages["many"]), rounds=ROUNDS)
    one, large, few, many = map(median_install, (one, large, few, many))
    print(f"a one-file install takes {one.whole * 1000:.0f} ms from start to end, {one.execute * 1000:.0f} of them to execute")
    report("what 100 MiB in 200 files add / plain copies", large.execute - one.execute, statistics.median(plain), 2.5)
    report("the same / one plain copy a place", large.execute - one.execute, statistics.median(places), PLACES_TARGET)
    for name in PROGRAMS:
        growth = (large.peaks[name] - one.peaks[name]) / MIB
        print(f"peak memory of the {name}: {one.peaks[name] / MIB:.1f} MiB for 1 MiB, {growth:+.1f} for 100 MiB "
              f"(target +8.0{'' if growth <= 8 else ', missed'})", flush=True)

    # Each installed file that an update replaces is flushed before it takes its name, so the update is held to plain
    # copies that flush each file that they replace, measured in the same run, with the install's target.
    def updating(name):
        count, size = sizes[name]
        return lambda: update(machine, packages[name], payload_of(packages[name], count, size))

    one_update, large_update, replacing, flushed = map(statistics.median, alternate(
        updating("one"), updating("large"), lambda: plain_copies(machine, packages["large"], replacing=True),
        lambda: plain_copies(machine, packages["large"], "/flush", replacing=True), rounds=ROUNDS))
    report("what 100 MiB in 200 files add to an update / plain copies that flush", large_update - one_update, flushed,
           2.5)
    print(f"the same against plain copies without a flush: {(large_update - one_update) / replacing:.2f}, which the "
          f"flushes make {flushed / replacing:.2f} times as long", flush=True)

    # Wine reads a whole folder for each new name, so the plain copies too grow faster than the number of files.
    report("1000 files / 100 files", many.execute, few.execute, 12)
    print(f"the same for plain copies: {statistics.median(many_plain) / statistics.median(few_plain):.2f}")
