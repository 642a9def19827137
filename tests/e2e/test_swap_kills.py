"""Setups killed between two file operations: of a replacement of the setup's own files or of a product's repair copy,
while a start settles such a kill, or right after the marker of a pending restart was written.

An offline update from a package of build 2 replaces the setup's twelve files of build 1 and the copy of notes, or
only the setup's engine or its worker, which the installed program then runs. The engine or the worker is killed right
after one rename, or after the journal or the record was written. The next start, from the package or of the installed
setup, then finds one build, in the files, their record and the registry alike, and nothing beside: no file that only
the newer build added, and read-only files as they were, also where the settle itself was killed. A start of the
installed setup settles with an engine and a worker of one build with its program, which build 2's bytes tell from
build 1's. So does a start after a kill of the start that settled, and one after a power cut that followed a finished
update. A first install killed after its record leaves the setup registered whole or not at all. A removal killed
while it deletes a product's copy leaves no record of it, and the next clean-up deletes what
is left, unless it could not read the record. A marker that no one could ask to go at the restart holds setups back
until the restart, and not after it.
"""

import json
import os
import re

import pytest

from tests.support.setup.host import RELOAD_ENGINE, EngineHost
from tests.support.setup.machine import Machine, files_in
from tests.support.setup.package import SamplePackage
from tests.support.setup.stopper import Stopper
from tests.worker.engine_side import EngineSide
from tools import logs
from tools.setup_package import SETUP
from tools.wine.prefix import wait_until

ENDS = 60
JOURNAL, RECORD = "replacement.json", "package_bck.cfg"
ENGINE, WORKER = "kivsetupx.exe", "kivsetupwrkx.exe"
# What a start of the installed setup runs, by component: its program, and the engine and the worker that it takes.
RUNS = {"setpx": "kivsetupx.exe", "sapix": "kivsetupapix.dll", "swrkx": "kivsetupwrkx.exe"}
PROGRAM = RUNS["setpx"]
# Those whose bytes tell build 2 from build 1, with the storage module that the engine and the worker share.
BINARIES = (*RUNS.values(), "kivfmwbasex.dll")
BOTH, WORKER_ONLY = (ENGINE, WORKER), (WORKER,)
VICTIMS = {ENGINE: "engine", WORKER: "worker"}
# Where an update of the setup is killed: by what it brings, each step of its swap (see `setup_swap`) and its victims.
# The engine's worker finishes a request that it has begun, so only the worker stops in the middle of one.
SETUP_KILLS = {
    "whole": {JOURNAL: BOTH, "icudt.dll out": BOTH, "kivfmwbasex.dll out": WORKER_ONLY,
              "kivsetupapix.dll out": WORKER_ONLY, "kivsetupwrkx.exe out": WORKER_ONLY, "setuphtml.zip out": BOTH,
              "icudt.dll in": BOTH, "kivsetupapix.dll in": WORKER_ONLY, "kivsetupwrkx.exe in": WORKER_ONLY,
              f"{PROGRAM} in": BOTH, RECORD: BOTH},
    "engine": {"kivsetupapix.dll out": BOTH, "kivsetupapix.dll in": WORKER_ONLY, "license.txt in": BOTH},
    "worker": {"kivsetupwrkx.exe out": BOTH, "kivsetupwrkx.exe in": WORKER_ONLY, "license.txt in": BOTH},
}
# The renames of the copy of notes: two of its three files out, then the new ones in.
COPY_POINTS = {"first out": 1, "last out": 2, "first in": 3, "last in": 5}
COPY_NO_RETURN = COPY_POINTS["last in"]
# The worker moves all files out in one request and all in with another: the last operation of each request.
COPY_REQUEST_ENDS = (2, 5)
REBOOT_NEEDED, RUN_UI, AT_END = 0xE001F90B, 1, 1
SHARE_NONE, SHARE_READ, SHARE_DELETE = 0, 1, 4
ANOTHER_USER = 4242  # Wine reads what another host user owns as owned by S-1-5-7.


@pytest.fixture(scope="module")
def packages(wine, build):
    old = SamplePackage(build, wine.drive_c / "package")
    new = SamplePackage(build, wine.drive_c / "newer")
    new.set_build(2)
    new.renew_binaries(*BINARIES)
    new.set_component(SETUP, "sldoc", 2, {"license.txt": b"build 2"})
    new.set_component("notes", "payload", 2, {"example.txt": b"2", "version.txt": b"2.0", "welcome.txt": b"build 2"})
    return old, new


@pytest.fixture(scope="module")
def updates(wine, build, packages):
    """Build 1 and a build 2 by what the latter brings of the setup: all of it, or only its engine or only its worker,
    with the legal text, which comes after both in the order of names. Neither of the last two brings the setup's
    program."""
    old, _ = packages
    pairs = {"whole": packages}
    for update, component in (("engine", "sapix"), ("worker", "swrkx")):
        new = SamplePackage(build, wine.drive_c / f"newer {update}")
        new.renew_binaries(*new.files(SETUP, component))
        new.set_component(SETUP, component, 2, new.files(SETUP, component))
        new.set_component(SETUP, "sldoc", 2, {"license.txt": b"build 2"})
        new.bring_only(component, "sldoc")
        pairs[update] = old, new
    return pairs


def setup_swap(package):
    """The setup's swap in an update from the package, as the stopper counts it: the journal, then each file but the
    last out of the folder and each in, in the order of their names, but for the setup's program, which is last
    where the package brings it; the last file replaces its old one in one rename, the point of no return. Then the
    record. Gives the number of each step, the last step of each request to the worker, and the point of no return."""
    names = {name for component in package.products[SETUP] for name in package.files(SETUP, component)}
    order = [*sorted(names - {PROGRAM}), *({PROGRAM} & names)]
    outs, ins = [f"{name} out" for name in order[:-1]], [f"{name} in" for name in order]
    points = {step: at for at, step in enumerate([JOURNAL, *outs, *ins, RECORD], 1)}
    return points, [points[last] for last in (JOURNAL, outs[-1], ins[-1], RECORD)], points[ins[-1]]


def step_of(machine, operation):
    """The step of the setup's swap that an operation that the stopper saw is."""
    path, _ = operation
    if path.name in (JOURNAL, RECORD):
        return path.name
    return f"{path.name} {'in' if path.parent == machine.setup else 'out'}"


@pytest.fixture
def machine(wine):
    machine = Machine(wine)
    machine.wipe()
    return machine


def settled(machine):
    wait_until(lambda: not machine.processes("kivsetup"), "the setup's processes to end", ENDS)


def installed(wine, machine, package):
    """Installs runtime and notes from the package, as every case here begins, and gives the setup's Version."""
    with EngineHost(wine, package.folder) as engine:
        engine.prepare("/install=runtime,notes")
        assert engine.execute()["result"] == 0
    settled(machine)
    return machine.setup_record()["Version"]


def copy_as_packaged(machine, package, product):
    """Whether the copy of the product holds the files of its payload in the package."""
    return files_in(machine.backup / product) == {
        name: path.read_bytes() for name, path in package.files(product, "payload").items()}


def started_offline(wine, machine, package):
    """A start from the package that only settles what an earlier run left, and goes no further."""
    with EngineHost(wine, package.folder) as engine:
        engine.prepare("/mode=offline")
    settled(machine)


def killed_update(wine, package, stopper, installed_setup=None):
    """An offline update from the package, which the stopper kills at its point. Given the installed setup's folder,
    it runs on the program and the engine that the bootstrap comes to as it follows the engine's answers: the
    package's own where it brings them, else the installed ones."""
    program_folder, engine_folder = package.folder, package.folder
    if installed_setup:
        program_folder, engine_folder = (package.folder if component in package.products[SETUP] else installed_setup
                                         for component in ("setpx", "sapix"))
    update = update_from(wine, package, program_folder, engine_folder)
    stopper.run(until=lambda: not update.process.running)
    assert stopper.killed, stopper.seen
    return update


def update_from(wine, package, program_folder, engine_folder):
    """Starts an offline update from the package on that program and engine, as the bootstrap hands it over."""
    update = EngineHost(wine, program_folder, engine_folder)
    update.set("offline")
    handed_over = f' /apidlldir="{wine.name(engine_folder)}" /packagedir="{wine.name(package.folder)}"'
    update.run("prepare", command_line="/update" + (handed_over if program_folder != package.folder else ""))
    return update


def ended(machine, host, victim, answer):
    """Waits for a run whose victim was killed to end: one that lost only its worker still gives its `answer`."""
    if victim == WORKER:
        host.wait_for(answer)
        host.close()
    else:
        wait_until(lambda: not host.process.running, "the killed engine to end", ENDS)
    settled(machine)


def installed_by(packages, number, product):
    """The builds and the files of the product that an install of the first package and updates from the others up
    to the `number`th leave: each component as the package that lists it at its highest build has it, and a file that
    two components share as the later package has it."""
    chosen = {}
    for package in packages[:number]:
        for component, listed in package.products[product].items():
            if component not in chosen or listed["build_number"] > chosen[component][1]["build_number"]:
                chosen[component] = package, listed
    files = {}
    for package in packages[:number]:
        for component, (its_package, _) in chosen.items():
            if its_package is package:
                files |= {name: path.read_bytes() for name, path in package.files(product, component).items()}
    return {component: listed["build_number"] for component, (_, listed) in chosen.items()}, files


def builds_with(packages, product, name, content):
    """The numbers of the packages up to which the product's file of that name has those bytes."""
    return {number for number in range(1, len(packages) + 1)
            if installed_by(packages, number, product)[1].get(name) == content}


def one_build(machine, packages, product):
    """The number of the package up to which the copy and its record are, and that they agree."""
    folder = machine.setup if product == SETUP else machine.backup / product
    builds, files = machine.backed_up_builds()[product], files_in(folder)
    numbers = [number for number in range(1, len(packages) + 1)
               if installed_by(packages, number, product) == (builds, files)]
    assert len(numbers) == 1, (builds, {name: builds_with(packages, product, name, content)
                                        for name, content in files.items()})
    return numbers[0]


def staged_flushes(wine, build):
    """For each folder beside a copy that the last run staged files in, as its log says, how many of them the worker
    was asked to flush before they take their names, and how many not."""
    flushes = {}
    for record in logs.read_records(logs.files_in(wine)["setup.log"], logs.keys_of(build)):
        found = re.fullmatch(r"'STR:(.*?\.new)', 'DWORD:0x([0-9a-fA-F]+)', 'DWORD:0x0*(\d)', 'DWORD:0x0*(\d)'",
                             record.message)
        if found:
            folder, count, _, flush = found.groups()
            counted = flushes.setdefault(folder.rsplit("\\", 1)[-1], {})
            counted[flush == "1"] = counted.get(flush == "1", 0) + int(count, 16)
    return flushes


def test_each_new_file_of_an_update_is_on_the_disk_before_an_old_one_can_go_or_the_record_name_it(wine, build,
                                                                                                    machine):
    """Else a power cut after the folder beside went could leave neither file, or a record of build 2 over a file that
    only build 2 adds and that never reached the disk. A first install replaces nothing, and asks for no flush. The
    worker's test shows that it flushes what it is asked to."""
    old, new = adding_packages(wine, build, "flushed", read_only=False)
    with EngineHost(wine, old.folder) as engine:
        engine.prepare("/install=runtime,notes")
        assert engine.execute()["result"] == 0
    settled(machine)
    installed = staged_flushes(wine, build)
    for file in logs.files_in(wine).values():
        file.unlink()
    with EngineHost(wine, new.folder) as engine:
        engine.set("offline")
        assert engine.prepare("/update")["result"] == 0
    settled(machine)
    updated = staged_flushes(wine, build)

    # The update renews every copy; the setup's and that of notes gain a file that takes no old one's place.
    assert (machine.setup / ADDED).exists() and (machine.backup / "notes" / ADDED).exists()
    copies = {"Setup.new": len(files_in(machine.setup))}
    for copy in (folder for folder in machine.backup.iterdir() if folder.is_dir()):
        copies[f"{copy.name}.new"] = len(files_in(copy))
    # A name that two components share is staged for each.
    assert updated.keys() == installed.keys() == copies.keys()
    for folder, count in copies.items():
        assert (updated[folder].keys(), installed[folder].keys()) == ({True}, {False}), (folder, updated, installed)
        assert updated[folder][True] >= count, folder


def swap_of(machine, swap):
    """The folders that the stopper watches, and whether it counts an operation, for the setup's swap or a copy's."""
    if swap == SETUP:
        counted = {machine.setup, machine.base / "Setup.previous"}
        return [machine.base, machine.setup, machine.backup], lambda path: path.parent in counted or (
            path.name in (JOURNAL, RECORD) and path.parent == machine.backup)
    counted = {machine.backup / "notes", machine.backup / "notes.previous"}
    return [machine.backup, machine.backup / "notes"], lambda path: path.parent in counted


def reached_by(at, victim, request_ends):
    """How far a swap gets that is killed at its `at`th operation: the engine's worker finishes its request."""
    return at if victim == WORKER else min(end for end in request_ends if end >= at)


def settling_starts(wine, build):
    """The folders of the engine and of the worker of each start that settled what a run left, as the log says."""
    log = logs.files_in(wine).get("setup.log")
    found = []
    for record in logs.read_records(log, logs.keys_of(build)) if log else []:
        traced = re.fullmatch(r"'STR:(.*)', 'STR:(.*)', 'BOOL:\w+'", record.message)
        if traced and record.source.endswith("engine/prepare/director.cpp"):
            found.append(traced.groups())
    return found


# The starts after a kill, by what they start: the package of build 1 or the installed setup, each on its own, an
# `/update` from that package, which finds nothing newer than either build, and the installed setup after a restart,
# which does what the setup left for it first.
STARTS = ("package", "installed", "package /update", "installed after a restart")


def start(wine, build, machine, packages, where):
    """A start that settles what the last run left (see STARTS). One of the installed setup runs its program, which
    must take an engine and a worker of one build with it, and of the build that the settle goes to: each as that
    build's update leaves it, in the bytes that it had as the start began."""
    old = packages[0]
    if where.startswith("package"):
        with EngineHost(wine, old.folder) as engine:
            if where.endswith("/update"):
                engine.set("offline")
                assert engine.prepare_as_bootstrap("/update")["result"] == 0
            else:
                engine.prepare_as_bootstrap("/mode=offline")
        settled(machine)
        return
    if where.endswith("restart"):
        machine.reboot()
    journal = (machine.backup / JOURNAL).exists()
    folders = [machine.setup, *(machine.base / f"{machine.setup.name}{suffix}" for suffix in (".new", ".previous"))]
    before = {wine.name(folder).casefold(): files_in(folder) for folder in folders}
    earlier = len(settling_starts(wine, build))
    with EngineHost(wine, machine.setup) as engine:
        engine.prepare_as_bootstrap("/mode=offline")
    settled(machine)
    ran = settling_starts(wine, build)[earlier:]
    # Without a journal it settles only the Version, if anything.
    assert len(ran) == 1 if journal else len(ran) <= 1, ran
    for engine_folder, worker_folder in ran:
        builds = {name: builds_with(packages, SETUP, name, before.get(folder.rstrip("\\").casefold(), {}).get(name))
                  for folder, name in ((wine.name(machine.setup), PROGRAM), (engine_folder, RUNS["sapix"]),
                                       (worker_folder, RUNS["swrkx"]))}
        assert one_build(machine, packages, SETUP) in set.intersection(*builds.values()), (
            engine_folder, worker_folder, builds)


def one_build_everywhere(machine, packages, swap, version_before, first=1):
    """No journal and nothing beside, and one build in the files, their record and the registry alike: the Version
    before is that of the build `first`."""
    assert not (machine.backup / JOURNAL).exists()
    leftovers = [path.name for path in [*machine.base.iterdir(), *machine.backup.iterdir()]
                 if path.suffix in (".new", ".previous")]
    assert leftovers == []
    number = one_build(machine, packages, swap)
    if swap == SETUP:
        version = machine.setup_record()["Version"]
        assert (version == version_before) == (number == first), (version, version_before, number)
    return number


def worker_requests(wine, build):
    """What the engine asked of the worker in the last run, as its log says: (kind, path) in order."""
    requests = []
    for record in logs.read_records(logs.files_in(wine)["setup.log"], logs.keys_of(build)):
        if not record.source.endswith("proxies.cpp"):
            continue
        texts = re.findall(r"'STR:(.*?)'(?=, |$)", record.message)
        if texts[:1] == ["flush"]:
            requests.append(("flush", texts[1]))
        elif re.fullmatch(r"'STR:[^']*', 'DWORD:0x[0-9a-f]+'", record.message):
            requests.append(("move", texts[0]))
        elif re.fullmatch(r"'STR:[^']*', 'STR:.*', 'DWORD:0x[0-9a-f]+'", record.message, re.DOTALL):
            requests.append(("write", texts[0]))
        elif re.fullmatch(r"'STR:[^']*', 'BOOL:\w+'", record.message):
            requests.append(("delete", texts[0]))
        elif texts[-2:-1] and texts[-2].endswith("Version"):
            requests.append(("registry", texts[-2]))
    return requests


def test_each_step_of_an_update_is_on_the_disk_before_the_next_can_be(wine, build, machine, packages):
    """The staged files' names before the journal, the journal before the first rename, the renames before the record,
    and the record, its folder and the Version before the journal goes. The worker's test shows that it flushes what
    it is asked to."""
    installed(wine, machine, packages[0])
    for file in logs.files_in(wine).values():
        file.unlink()
    with EngineHost(wine, packages[1].folder) as engine:
        engine.set("offline")
        assert engine.prepare("/update")["result"] == 0
    settled(machine)
    requests = worker_requests(wine, build)
    setup, backup = wine.name(machine.setup), wine.name(machine.backup)
    journal, record = rf"{backup}\{JOURNAL}", rf"{backup}\{RECORD}"
    # The setup's own swap, from the staged folder's flush to the journal's delete.
    begin = requests.index(("flush", f"{setup}.new"))
    end = requests.index(("delete", journal), begin)
    swap = [request for request in requests[begin:end + 1] if request[0] != "registry" or "Version" in request[1]]
    assert swap == [("flush", f"{setup}.new"), ("write", journal), ("flush", backup),
                    ("move", f"{setup}.previous"), ("move", setup),
                    ("flush", setup), ("flush", f"{setup}.new"), ("flush", f"{setup}.previous"),
                    ("write", record), ("registry", r"SOFTWARE\KIV\Setup\Version"),
                    ("flush", backup), ("flush", r"SOFTWARE\KIV\Setup"), ("delete", journal)]


def kill_cases():
    """Each update of the setup killed at each of its steps, with the next start from the package and of the installed
    setup, and with the other starts on either side of its point of no return; the copy of notes at each of its own,
    with the next start from the package."""
    for update, steps in SETUP_KILLS.items():
        for step, victims in steps.items():
            for where in STARTS[:2]:
                for victim in victims:
                    yield pytest.param(SETUP, update, step, where, victim,
                                       id=f"{update}-{step}-{where}-{VICTIMS[victim]}")
    for step in ("icudt.dll in", f"{PROGRAM} in"):
        for where in STARTS[2:]:
            for victim in BOTH:
                yield pytest.param(SETUP, "whole", step, where, victim, id=f"whole-{step}-{where}-{VICTIMS[victim]}")
    for step in COPY_POINTS:
        for victim in BOTH:
            yield pytest.param("notes", "whole", step, "package", victim, id=f"notes-{step}-{VICTIMS[victim]}")


@pytest.mark.parametrize("swap, update, step, where, victim", kill_cases())
def test_a_kill_inside_a_replacement_leaves_one_build_for_the_next_start(wine, build, machine, updates, swap, update,
                                                                        step, where, victim):
    packages = updates[update]
    version_before = installed(wine, machine, packages[0])
    folders, counts = swap_of(machine, swap)
    if swap == SETUP:
        points, ends, no_return = setup_swap(packages[1])
    else:
        points, ends, no_return = COPY_POINTS, COPY_REQUEST_ENDS, COPY_NO_RETURN
    at = points[step]
    reached = reached_by(at, victim, ends)
    settles_on = 2 if reached >= no_return else 1

    stopper = Stopper(wine, folders, counts, victim, at)
    try:
        ended(machine, killed_update(wine, packages[1], stopper, machine.setup), victim, "prepare_finished")
        # The stopper holds the victim at the point, and no one went on with the swap past the request of that point.
        seen = stopper.drain().seen
        assert len(seen) == reached, seen
    finally:
        stopper.close()
    if swap == SETUP:
        assert [step_of(machine, operation) for operation in seen] == list(points)[:reached]
    # The journal goes last, so every point leaves it for the next start.
    assert (machine.backup / JOURNAL).exists()

    # The next start settles what the kill left before it reads anything, also where the kill left the installed
    # setup's own folder in the middle of its swap.
    start(wine, build, machine, packages, where)
    assert one_build_everywhere(machine, packages, swap, version_before) == settles_on


def killed_settle(machine, folder, stopper):
    """A start from the folder that the stopper kills while it settles what the last run left."""
    settle = EngineHost(machine.wine, folder)
    settle.run("prepare", command_line="/mode=offline")
    stopper.run(until=lambda: not settle.process.running)
    assert stopper.killed, stopper.seen
    ended(machine, settle, stopper.victim, "prepare_finished")


@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
@pytest.mark.parametrize("step, first, second", [("icudt.dll out", ENGINE, 1), ("setuphtml.zip out", ENGINE, 6),
                                                 ("icudt.dll in", WORKER, 1), (f"{PROGRAM} in", WORKER, 1)],
                         ids=["back-first", "back-middle", "back-after-one-in", "forward-record"])
def test_a_kill_during_the_settle_of_a_kill_leaves_one_build_for_the_start_after_it(wine, build, machine, packages,
                                                                                   step, first, second, victim):
    """The settle's own renames, or the record that it saves, are cut short in their turn, by a kill of either program,
    while the installed setup settles its own folder."""
    version_before = installed(wine, machine, packages[0])
    folders, counts = swap_of(machine, SETUP)
    points, ends, no_return = setup_swap(packages[1])
    settles_on = 2 if reached_by(points[step], first, ends) >= no_return else 1
    stopper = Stopper(wine, folders, counts, first, points[step])
    try:
        ended(machine, killed_update(wine, packages[1], stopper), first, "prepare_finished")
    finally:
        stopper.close()

    stopper = Stopper(wine, folders, counts, victim, second)
    try:
        killed_settle(machine, machine.setup, stopper)
    finally:
        stopper.close()
    assert (machine.backup / JOURNAL).exists()
    start(wine, build, machine, packages, "installed")
    assert one_build_everywhere(machine, packages, SETUP, version_before) == settles_on


@pytest.mark.parametrize("where", ["package", "installed"])
def test_a_power_cut_after_a_finished_update_leaves_the_new_build_in_files_record_and_registry(wine, build, machine,
                                                                                               packages, where):
    version_before = installed(wine, machine, packages[0])
    machine.reboot()
    with EngineHost(wine, packages[1].folder) as engine:
        engine.set("offline")
        assert engine.prepare("/update")["result"] == 0
    settled(machine)
    wine.power_cut()
    start(wine, build, machine, packages, where)
    assert one_build_everywhere(machine, packages, SETUP, version_before) == 2


@pytest.mark.parametrize("where", ["package", "installed"])
def test_a_version_that_a_finished_update_lost_is_mended_from_the_record(wine, build, machine, packages, where):
    """What a power cut may leave, made certain: the flush of the key is not shown under Wine."""
    version_before = installed(wine, machine, packages[0])
    with EngineHost(wine, packages[1].folder) as engine:
        engine.set("offline")
        assert engine.prepare("/update")["result"] == 0
    settled(machine)
    machine.set_setup_record(Version=version_before)
    start(wine, build, machine, packages, where)
    assert one_build_everywhere(machine, packages, SETUP, version_before) == 2


@pytest.mark.parametrize("command_line", ["/uninstall=notes", "/mode=offline /repair=all"],
                         ids=["removal", "repair"])
def test_an_engine_whose_folder_its_settle_deleted_is_loaded_again_from_the_setups(wine, machine, packages,
                                                                                  command_line):
    """Killed before its point of no return, the swap leaves the new program in Setup.new and the old engine in
    Setup.previous, from where the installed setup's program loads it. Its settle puts that engine back into Setup and
    deletes Setup.previous, which every folder that the engine took from its own then names. The run goes on from an
    engine loaded again from Setup, before it does anything else: also a removal, which has no self-update."""
    version_before = installed(wine, machine, packages[0])
    folders, counts = swap_of(machine, SETUP)
    _, (_, last_out, _, _), _ = setup_swap(packages[1])
    stopper = Stopper(wine, folders, counts, ENGINE, last_out)
    try:
        ended(machine, killed_update(wine, packages[1], stopper), ENGINE, "prepare_finished")
    finally:
        stopper.close()
    assert (machine.base / "Setup.new" / ENGINE).exists()
    assert (machine.base / "Setup.previous" / "kivsetupapix.dll").exists()

    with EngineHost(wine, machine.setup) as engine:
        answer = engine.prepare(command_line)
        assert (answer["action"], answer["api_dll_dir"]) == (RELOAD_ENGINE, wine.name(machine.setup))
        assert not (machine.base / "Setup.previous").exists()
        engine.reload(answer["api_dll_dir"])
        assert engine.prepare(command_line)["action"] == RUN_UI
        assert engine.execute()["result"] == 0
    settled(machine)
    assert one_build_everywhere(machine, packages, SETUP, version_before) == 1
    assert ("notes" in machine.backed_up_builds()) == command_line.endswith("/repair=all")


# A first install's own swap, counted in the backup folder: its journal, the record, the journal's delete; then the
# first file staged for the copy of the first product, which the setup's registration comes before.
FIRST_INSTALL_POINTS = {"record": 2, "journal's delete": 3, "after the registration": 4}
REGISTRATION = {"Dir", "install_base_path", "Setup_exe_path", "Version"}


@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
@pytest.mark.parametrize("point", FIRST_INSTALL_POINTS)
def test_a_first_install_killed_after_its_record_leaves_the_setup_registered_whole_or_not_at_all(wine, machine,
                                                                                                packages, point,
                                                                                                victim):
    """A Version without the rest would pass for an installed setup without its program. The next start settles what
    the kill left without writing one, and an install from it registers the setup whole."""
    old, _ = packages
    install = EngineHost(wine, old.folder)
    assert install.prepare("/install=runtime,notes")["action"] == RUN_UI
    at = FIRST_INSTALL_POINTS[point]
    stopper = Stopper(wine, [machine.backup], lambda path: True, victim, at)
    try:
        install.run("execute")
        stopper.run(until=lambda: not install.process.running)
        assert stopper.killed, stopper.seen
        ended(machine, install, victim, "exec_finished")
    finally:
        stopper.close()
    assert [(path.parent.name, path.name, kind) for path, kind in stopper.seen[:at]] == [
        ("Setup", JOURNAL, "moved"), ("Setup", RECORD, "moved"), ("Setup", JOURNAL, "deleted"),
        ("runtime", "about.txt", "moved")][:at], stopper.seen
    registered = REGISTRATION if point == "after the registration" else set()
    assert REGISTRATION & (machine.setup_record() or {}).keys() == registered

    started_offline(wine, machine, old)
    assert REGISTRATION & (machine.setup_record() or {}).keys() == registered
    with EngineHost(wine, old.folder) as engine:
        assert engine.prepare("/install=runtime,notes")["action"] == RUN_UI
        assert engine.execute()["result"] == 0
    settled(machine)
    assert REGISTRATION <= machine.setup_record().keys()
    assert one_build(machine, packages, SETUP) == 1


ADDED = "added.txt"


def adding_packages(wine, build, name, read_only):
    """Builds 1 and 2, where build 2 adds a file to the setup's folder and to the copy of notes. With `read_only` the
    files of notes are read-only, in the package and so in its copy too."""
    old = SamplePackage(build, wine.drive_c / f"{name} 1")
    new = SamplePackage(build, wine.drive_c / f"{name} 2")
    new.set_build(2)
    new.set_component(SETUP, "sldoc", 2, {"license.txt": b"build 2", ADDED: b"only in build 2"})
    new.set_component("notes", "payload", 2, {"example.txt": b"2", "version.txt": b"2.0", "welcome.txt": b"build 2",
                                              ADDED: b"only in build 2"})
    for package in (old, new) if read_only else ():
        for path in package.files("notes", "payload").values():
            path.chmod(0o444)
    return old, new


def is_read_only(path):
    """Wine keeps the attribute in the file's mode."""
    return not path.stat().st_mode & 0o222


# The last rename into the copy before its point of no return, the rename of its last file: the setup's eleven old
# files out after the journal, then twelve of its thirteen new ones in; two of the three files of notes out, then three
# of its four in. A journal of an earlier build does not list the added files.
@pytest.mark.parametrize("swap, at, read_only, earlier", [(SETUP, 24, False, False), ("notes", 5, False, False),
                                                          ("notes", 5, True, False), ("notes", 5, False, True)],
                         ids=["setup", "notes", "notes read-only", "notes from an earlier journal"])
def test_undoing_a_replacement_takes_away_what_only_the_new_build_added(wine, build, machine, swap, at, read_only,
                                                                         earlier):
    packages = old, new = adding_packages(wine, build, f"adding {swap} {read_only} {earlier}", read_only)
    with EngineHost(wine, old.folder) as engine:
        engine.prepare("/install=runtime,notes")
        assert engine.execute()["result"] == 0
    settled(machine)
    folder = machine.setup if swap == SETUP else machine.backup / swap
    counted = {folder, folder.parent / f"{folder.name}.previous"}
    assert is_read_only(machine.backup / "notes" / "welcome.txt") == read_only

    stopper = Stopper(wine, [folder.parent, folder, machine.backup], lambda path: path.parent in counted or (
        swap == SETUP and path.name == JOURNAL and path.parent == machine.backup), WORKER, at)
    try:
        ended(machine, killed_update(wine, new, stopper), WORKER, "prepare_finished")
        seen = stopper.drain().seen
        assert len(seen) == at and (folder / ADDED, "moved") in seen, seen
    finally:
        stopper.close()
    assert set(machine.backed_up_builds()[swap].values()) == {1}
    journal = json.loads((machine.backup / JOURNAL).read_text())
    assert journal["added"] == [ADDED]
    if earlier:
        del journal["added"]
        (machine.backup / JOURNAL).write_text(json.dumps(journal))

    with EngineHost(wine, old.folder) as engine:
        engine.prepare("/mode=offline")
    settled(machine)
    assert not (machine.backup / JOURNAL).exists()
    assert one_build(machine, packages, swap) == 1
    assert not (folder / ADDED).exists()
    if read_only:
        assert all(is_read_only(path) for path in folder.iterdir())


@pytest.mark.parametrize("swap", [SETUP, "notes"])
def test_a_replacement_whose_last_file_cannot_take_its_place_takes_away_what_only_the_new_build_added(wine, build,
                                                                                                     machine, swap):
    """The replacement undoes itself, where the last of its files stays held: the setup's program, or the last file of
    the copy of notes. The files before it, the added one among them, were in place already."""
    packages = old, new = adding_packages(wine, build, f"held {swap}", read_only=False)
    installed(wine, machine, old)
    folder, last = (machine.setup, "kivsetupx.exe") if swap == SETUP else (machine.backup / swap, "welcome.txt")
    with EngineSide(wine, build, wine.drive_c / f"holder of {swap}") as holder:
        assert holder("hold", folder / last, SHARE_READ) == 0
        with EngineHost(wine, new.folder) as engine:
            engine.set("offline")
            engine.prepare("/update")
        settled(machine)
    assert not (machine.backup / JOURNAL).exists()
    leftovers = [path.name for path in [*machine.base.iterdir(), *machine.backup.iterdir()]
                 if path.suffix in (".new", ".previous")]
    assert leftovers == []
    assert one_build(machine, packages, swap) == 1
    assert not (folder / ADDED).exists()


def test_a_replacement_whose_record_cannot_be_saved_is_finished_by_the_next_start(wine, build, machine):
    """Past the rename of its last file the old one is gone: the journal stays, no other replacement begins, and the
    next start goes on from there."""
    packages = old, new = adding_packages(wine, build, "held record", read_only=False)
    version_before = installed(wine, machine, old)
    with EngineSide(wine, build, wine.drive_c / "record holder") as holder:
        assert holder("hold", machine.backup / RECORD, SHARE_READ) == 0
        with EngineHost(wine, new.folder) as engine:
            engine.set("offline")
            assert engine.prepare("/update")["result"] != 0
        settled(machine)
    assert (machine.backup / JOURNAL).exists()
    assert set(machine.backed_up_builds()["notes"].values()) == {1}
    start(wine, build, machine, packages, "installed")
    assert one_build_everywhere(machine, packages, SETUP, version_before) == 2
    assert (machine.setup / ADDED).exists()
    assert one_build(machine, packages, "notes") == 1


@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
def test_a_settle_killed_as_it_puts_the_old_files_back_is_taken_again_from_there(wine, machine, packages, victim):
    """The update of notes is killed after its last rename into the copy before the point of no return, and the settle
    that undoes it after the first old file is back: where the engine is killed, its worker puts them all back. The next start goes on from there and
    deletes none of the old files."""
    old, new = packages
    installed(wine, machine, old)
    copy = machine.backup / "notes"
    counted = {copy, machine.backup / "notes.previous"}
    stopper = Stopper(wine, [machine.backup, copy], lambda path: path.parent in counted, WORKER, COPY_NO_RETURN - 1)
    try:
        ended(machine, killed_update(wine, new, stopper), WORKER, "prepare_finished")
    finally:
        stopper.close()

    stopper = Stopper(wine, [machine.backup, copy], lambda path: path.parent == copy, victim, 1)
    try:
        killed_settle(machine, old.folder, stopper)
    finally:
        stopper.close()
    assert (machine.backup / JOURNAL).exists()

    started_offline(wine, machine, old)
    assert not (machine.backup / JOURNAL).exists()
    assert one_build(machine, packages, "notes") == 1


def test_a_journal_that_cannot_be_read_holds_the_next_start_back_and_stays(wine, build, machine, packages):
    """It alone says which files of the copy are of which build."""
    old, new = packages
    installed(wine, machine, old)
    folders, counts = swap_of(machine, "notes")
    stopper = Stopper(wine, folders, counts, ENGINE, COPY_POINTS["last out"])
    try:
        ended(machine, killed_update(wine, new, stopper), ENGINE, "prepare_finished")
    finally:
        stopper.close()
    assert (machine.backup / JOURNAL).exists()

    # Another process holds it, letting others delete it but not read it.
    with EngineSide(wine, build, wine.drive_c / "holder") as holder:
        assert holder("hold", machine.backup / JOURNAL, SHARE_DELETE) == 0
        with EngineHost(wine, old.folder) as engine:
            assert engine.prepare("/mode=offline")["result"] != 0
        settled(machine)
    assert (machine.backup / JOURNAL).exists()
    started_offline(wine, machine, old)
    assert not (machine.backup / JOURNAL).exists()
    assert one_build(machine, packages, "notes") == 1


# A removal of notes: the three deletes of its installed files, the record, then the three deletes of its copy.
REMOVAL_POINTS = {"record": 4, "first in copy": 5, "second in copy": 6, "last in copy": 7}


@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
@pytest.mark.parametrize("point", REMOVAL_POINTS)
def test_a_removal_killed_while_it_deletes_the_copy_leaves_no_record_of_it(wine, machine, packages, point, victim):
    old, _ = packages
    installed(wine, machine, old)
    folders, copy, at = [machine.base / "notes", machine.backup / "notes"], machine.backup / "notes", REMOVAL_POINTS[point]
    stopper = Stopper(wine, [machine.backup, *folders], lambda path: path.parent in folders or path == (
        machine.backup / RECORD), victim, at)
    try:
        removal = EngineHost(wine, machine.setup)
        removal.prepare("/uninstall=notes")
        removal.run("execute")
        stopper.run(until=lambda: not removal.process.running)
        assert stopper.killed, stopper.seen
        ended(machine, removal, victim, "exec_finished")
        seen = stopper.drain().seen
    finally:
        stopper.close()
    # The worker finishes the tree that it has begun to delete once the engine is gone.
    reached = at if victim == WORKER or at == REMOVAL_POINTS["record"] else 7
    assert seen[3] == (machine.backup / RECORD, "moved") and len(seen) == reached, seen
    assert len(files_in(copy)) == 3 + REMOVAL_POINTS["record"] - reached
    # The record goes before the copy, so none names what may be left of it.
    assert "notes" not in machine.backed_up_builds()
    assert machine.version_of("notes") is None

    # The next clean-up deletes a copy that no record names, and keeps the others.
    with EngineHost(wine, machine.setup) as engine:
        engine.prepare("/uninstall=notes")
        engine.execute()
    settled(machine)
    assert not (machine.backup / "notes").exists()
    assert machine.backed_up_builds().keys() == {SETUP, "runtime"}
    assert copy_as_packaged(machine, old, "runtime")


def test_a_clean_up_that_could_not_read_the_record_deletes_no_copy(wine, build, machine, packages):
    """Another process held the record as the run started, so the run knows nothing of the copies that it names."""
    old, _ = packages
    installed(wine, machine, old)
    with EngineSide(wine, build, wine.drive_c / "unreadable record holder") as holder:
        assert holder("hold", machine.backup / RECORD, SHARE_NONE) == 0
        with EngineHost(wine, old.folder) as engine:
            engine.prepare("/uninstall=notes")
            engine.execute()
        settled(machine)
    assert "runtime" in machine.backed_up_builds()
    assert copy_as_packaged(machine, old, "runtime")


def test_a_clean_up_deletes_nothing_through_a_link_that_another_user_planted_among_the_copies(wine, machine, packages):
    """The link is no copy, and what it leads to may be anybody's."""
    old, _ = packages
    installed(wine, machine, old)
    precious = wine.drive_c / "precious"
    (precious / "deeper").mkdir(parents=True)
    (precious / "deeper" / "keep.txt").write_bytes(b"keep")
    planted = machine.backup / "planted"
    planted.symlink_to(precious)
    os.lchown(planted, ANOTHER_USER, ANOTHER_USER)
    with EngineHost(wine, old.folder) as engine:
        engine.prepare("/uninstall=notes")
        engine.execute()
    settled(machine)
    assert files_in(precious) == {"deeper/keep.txt": b"keep"}
    assert copy_as_packaged(machine, old, "runtime")


@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
def test_a_restart_marker_that_was_never_left_for_the_restart_counts_until_the_restart(wine, build, machine, victim):
    package = SamplePackage(build, wine.drive_c / f"restarting {victim.split('.')[0]}")
    package.add_scripted("driver", restart=AT_END)
    stopper = Stopper(wine, [machine.backup], lambda path: path == machine.restart_marker, victim, 1)
    try:
        setup = EngineHost(wine, package.folder)
        setup.prepare("/install=driver")
        setup.run("execute")
        stopper.run(until=lambda: not setup.process.running)
    finally:
        stopper.close()
    assert stopper.killed
    if victim == WORKER:
        assert setup.wait_for("exec_finished")["restart"] == AT_END
        setup.close()
    else:
        wait_until(lambda: not setup.process.running, "the killed engine to end", ENDS)
    settled(machine)
    assert machine.restart_marker.exists()

    with EngineHost(wine, package.folder) as engine:
        assert engine.prepare("/install=driver")["result"] == REBOOT_NEEDED
    settled(machine)
    machine.reboot()
    assert machine.restart_marker.exists()
    package.add_scripted("driver")
    with EngineHost(wine, package.folder) as engine:
        assert engine.prepare("/install=driver")["action"] == RUN_UI
        assert not machine.restart_marker.exists()
        # The worker that deleted it has ended, and the run starts its own, as it does on a clean start.
        wait_until(lambda: not machine.processes(WORKER), "the worker that settled the last run to end", ENDS)
        assert engine.execute()["result"] == 0
    settled(machine)



# Across a restart: what one run leaves for the restart to delete went to a name of its own first, so a later run that
# was killed before that restart loses none of its files to it. The restart comes between the kill and the next start.
LATER_STARTS = ("package", "installed", "package /update")


@pytest.fixture(scope="module")
def three_builds(wine, build, packages):
    """Builds 1 and 2, and a build 3 that brings the setup and notes with files of their own."""
    third = SamplePackage(build, wine.drive_c / "third")
    third.set_build(3)
    third.renew_binaries(*BINARIES)
    third.set_component(SETUP, "sldoc", 3, {"license.txt": b"build 3"})
    third.set_component("notes", "payload", 3, {"example.txt": b"3", "version.txt": b"3.0", "welcome.txt": b"build 3"})
    return (*packages, third)


def set_aside(folder):
    """What was left for the restart of a folder beside a copy: beside it, under a name of its own."""
    return [path for path in folder.parent.glob(f"{folder.name}.kiv-*") if path.is_dir()]


def waiting_program(wine, machine):
    """The installed setup's program as it waits for a newer one that it started: running, its engine unloaded."""
    program = EngineHost(wine, machine.setup)
    assert program.load_result == 0
    program.unload()
    return program


@pytest.mark.parametrize("where", ["package", "package /update"])
@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
def test_a_restart_leaves_the_old_program_that_a_later_killed_update_of_the_running_setup_put_beside(
        wine, build, machine, three_builds, victim, where):
    """The installed setup's program waits for a newer one that updates it: it goes beside the setup's folder, and
    waits for the restart there. The next such update is killed between the program's two renames, where the only old
    program lies beside. The installed setup has no program then, so only a start from the package settles it."""
    packages = three_builds
    installed(wine, machine, packages[0])
    waiting = waiting_program(wine, machine)
    with EngineHost(wine, packages[1].folder) as engine:
        engine.set("offline")
        assert engine.prepare("/update")["result"] == 0
    waiting.close()
    settled(machine)
    version_before = machine.setup_record()["Version"]
    [aside] = set_aside(machine.base / "Setup.previous")
    assert files_in(aside) == {PROGRAM: (packages[0].folder_of(SETUP) / PROGRAM).read_bytes()}

    # The running program cannot be replaced: it is renamed beside, the 24th operation, and the new one in. The victim
    # is the update's, not the waiting program.
    waiting = waiting_program(wine, machine)
    folders, counts = swap_of(machine, SETUP)
    stopper = Stopper(wine, folders, counts, rf"{packages[2].folder.name}\{victim}", 24)
    try:
        update = killed_update(wine, packages[2], stopper)
        waiting.close()
        ended(machine, update, victim, "prepare_finished")
        seen = stopper.drain().seen
    finally:
        stopper.close()
    assert seen[23] == (machine.base / "Setup.previous" / PROGRAM, "moved"), seen

    machine.reboot()
    assert not aside.exists()
    start(wine, build, machine, packages, where)
    # The new program's rename is a request of its own, which a killed engine never asks for.
    assert one_build_everywhere(machine, packages, SETUP, version_before, first=2) == 2


@pytest.mark.parametrize("where", LATER_STARTS)
@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
@pytest.mark.parametrize("step", ["last out", "first in", "second in"])
def test_a_restart_leaves_the_old_files_that_a_later_killed_update_put_beside_a_copy(wine, build, machine,
                                                                                      three_builds, step, victim,
                                                                                      where):
    """A scanner holds a file of the copy of notes, letting it be renamed and deleted, as an update goes: the folder of
    old files beside the copy waits for the restart. The next update is killed once the first two old files are out
    of the copy, where their only copies lie beside it, or once one or two new files are in."""
    packages = three_builds
    installed(wine, machine, packages[0])
    copy = machine.backup / "notes"
    scanner_folder = wine.drive_c / f"scanner {step} {VICTIMS[victim]} {where}".replace("/", "")
    with EngineSide(wine, build, scanner_folder) as scanner:
        assert scanner("hold", copy / "example.txt", SHARE_READ | SHARE_DELETE) == 0
        with EngineHost(wine, packages[1].folder) as engine:
            engine.set("offline")
            assert engine.prepare("/update")["result"] == 0
        settled(machine)
    # The held file was to go once its holder let go of it, and its folder waits for the restart.
    [aside] = set_aside(machine.backup / "notes.previous")
    assert not (machine.backup / "notes.previous").exists()
    assert one_build(machine, packages, "notes") == 2

    folders, counts = swap_of(machine, "notes")
    at = {**COPY_POINTS, "second in": COPY_POINTS["first in"] + 1}[step]
    stopper = Stopper(wine, folders, counts, victim, at)
    try:
        ended(machine, killed_update(wine, packages[2], stopper, machine.setup), victim, "prepare_finished")
    finally:
        stopper.close()
    assert (machine.backup / JOURNAL).exists()

    machine.reboot()
    assert not aside.exists()
    start(wine, build, machine, packages, where)
    settles_on = 3 if reached_by(at, victim, COPY_REQUEST_ENDS) >= COPY_NO_RETURN else 2
    assert one_build_everywhere(machine, packages, "notes", None) == settles_on


@pytest.mark.parametrize("where", LATER_STARTS)
@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
def test_the_folders_beside_that_a_settle_killed_after_its_journal_left_go_at_the_next_start(wine, build, machine,
                                                                                             packages, victim, where):
    """The update is killed after its first rename into the setup's folder, and the settle that undoes it right after
    it deleted the journal: what it left beside the setup's folder no journal names any more."""
    version_before = installed(wine, machine, packages[0])
    folders, counts = swap_of(machine, SETUP)
    points, _, _ = setup_swap(packages[1])
    stopper = Stopper(wine, folders, counts, WORKER, points["icudt.dll in"])
    try:
        ended(machine, killed_update(wine, packages[1], stopper), WORKER, "prepare_finished")
    finally:
        stopper.close()

    journal = machine.backup / JOURNAL
    stopper = Stopper(wine, [machine.backup], lambda path: path == journal, victim, 1)
    try:
        killed_settle(machine, machine.setup, stopper)
    finally:
        stopper.close()
    assert not journal.exists()
    assert (machine.base / "Setup.new").exists()

    machine.reboot()
    start(wine, build, machine, packages, where)
    assert one_build_everywhere(machine, packages, SETUP, version_before) == 1
