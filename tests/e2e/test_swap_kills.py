"""Setups killed between two file operations: of a replacement of the setup's own files or of a product's repair copy,
or right after the marker of a pending restart was written.

An offline update from a package of build 2 replaces the setup's twelve files of build 1 and the copy of notes. The
engine or the worker is killed right after one rename, or after the journal or the record was written. The next start
then finds one build, in the files, their record and the registry alike, and nothing beside. A marker that no one
could ask to go at the restart holds setups back until the restart, and not after it.
"""

import json
import re

import pytest

from tests.support.setup.host import EngineHost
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
# The setup's swap: the journal, then eleven of its twelve files out and the new ones in, the last of which, the
# setup's program, replaces its old one; then the record, the journal's delete. The next start settles on the new build
# once that last file has taken its place.
SETUP_POINTS = {"journal": 1, "first out": 2, "last out": 12, "first in": 13, "last in": 24, "record": 25}
# The renames of the copy of notes: two of its three files out, then the new ones in.
COPY_POINTS = {"first out": 1, "last out": 2, "first in": 3, "last in": 5}
SETUP_NO_RETURN, COPY_NO_RETURN = SETUP_POINTS["last in"], COPY_POINTS["last in"]
# The worker moves all files out in one request and all in with another, and finishes a request that it has begun
# though the engine is gone: the last operation of each request.
SETUP_REQUEST_ENDS, COPY_REQUEST_ENDS = (1, 12, 24, 25), (2, 5)
REBOOT_NEEDED, RUN_UI, AT_END = 0xE001F90B, 1, 1
SHARE_DELETE = 4


@pytest.fixture(scope="module")
def packages(wine, build):
    old = SamplePackage(build, wine.drive_c / "package")
    new = SamplePackage(build, wine.drive_c / "newer")
    new.set_build(2)
    new.set_component(SETUP, "sldoc", 2, {"license.txt": b"build 2"})
    new.set_component("notes", "payload", 2, {"example.txt": b"2", "version.txt": b"2.0", "welcome.txt": b"build 2"})
    return old, new


@pytest.fixture
def machine(wine):
    machine = Machine(wine)
    machine.wipe()
    return machine


def settled(machine):
    wait_until(lambda: not machine.processes("kivsetup"), "the setup's processes to end", ENDS)


def killed_run(wine, folder, stopper, command_line):
    """A run of the setup in the folder, which the stopper kills at its point, and which has ended then."""
    run = EngineHost(wine, folder)
    run.set("offline")
    run.run("prepare", command_line=command_line)
    stopper.run(until=lambda: not run.process.running)
    assert stopper.killed, stopper.seen
    if stopper.victim == WORKER:
        run.wait_for("prepare_finished")
        run.close()
    else:
        wait_until(lambda: not run.process.running, "the killed engine to end", ENDS)


def killed_update(wine, package, stopper):
    """An offline update from the package."""
    killed_run(wine, package.folder, stopper, "/update")


def one_build(machine, packages, product):
    """The build of which the copy and its record are, and that they agree."""
    builds = set(machine.backed_up_builds()[product].values())
    assert len(builds) == 1, builds
    [number] = builds
    package = packages[number - 1]
    folder = machine.setup if product == SETUP else machine.backup / product
    expected = {name: path.read_bytes() for component in package.products[product]
                for name, path in package.files(product, component).items()}
    assert files_in(folder) == expected
    return number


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


def test_a_new_file_that_takes_the_place_of_an_old_one_is_on_the_disk_before_the_old_one_can_go(wine, build, machine,
                                                                                                 packages):
    """Else a power cut after the folder beside went could leave neither file. A first install replaces nothing, and
    asks for no flush. The worker's test shows that it flushes what it is asked to."""
    old, new = packages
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

    # The update renews every copy, and each of its files replaces one of the build before.
    copies = {"Setup.new": len(files_in(machine.setup))}
    for copy in (folder for folder in machine.backup.iterdir() if folder.is_dir()):
        copies[f"{copy.name}.new"] = len(files_in(copy))
    # A name that two components share is staged for each.
    assert updated.keys() == installed.keys() == copies.keys()
    for folder, count in copies.items():
        staged = updated[folder].get(True, 0)
        assert (updated[folder], installed[folder]) == ({True: staged}, {False: staged}), folder
        assert staged >= count, folder


def installed(wine, machine, packages):
    """Build 1 of the setup and of notes, with a version that the registry holds on the disk."""
    old, _ = packages
    with EngineHost(wine, old.folder) as engine:
        engine.prepare("/install=runtime,notes")
        assert engine.execute()["result"] == 0
    settled(machine)
    return machine.setup_record()["Version"]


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


def start(wine, machine, packages, where):
    """A start that settles what the last run left: from the package of build 1, or of the installed setup, which
    loads the engine beside it."""
    old, _ = packages
    with EngineHost(wine, old.folder if where == "package" else machine.setup) as engine:
        engine.prepare("/mode=offline")
    settled(machine)


def one_build_everywhere(machine, packages, swap, version_before):
    """No journal and nothing beside, and one build in the files, their record and the registry alike."""
    assert not (machine.backup / JOURNAL).exists()
    leftovers = [path.name for path in [*machine.base.iterdir(), *machine.backup.iterdir()]
                 if path.suffix in (".new", ".previous")]
    assert leftovers == []
    number = one_build(machine, packages, swap)
    if swap == SETUP:
        version = machine.setup_record()["Version"]
        assert (version == version_before) == (number == 1), (version, version_before, number)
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
    installed(wine, machine, packages)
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


@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
@pytest.mark.parametrize("swap, point, where", [*[(SETUP, point, where) for point in SETUP_POINTS
                                                  for where in ("package", "installed")],
                                                *[("notes", point, "package") for point in COPY_POINTS]])
def test_a_kill_inside_a_replacement_leaves_one_build_for_the_next_start(wine, machine, packages, swap, point, where,
                                                                        victim):
    version_before = installed(wine, machine, packages)
    folders, counts = swap_of(machine, swap)
    at = (SETUP_POINTS if swap == SETUP else COPY_POINTS)[point]
    reached = reached_by(at, victim, SETUP_REQUEST_ENDS if swap == SETUP else COPY_REQUEST_ENDS)
    settles_on = 2 if reached >= (SETUP_NO_RETURN if swap == SETUP else COPY_NO_RETURN) else 1

    stopper = Stopper(wine, folders, counts, victim, at)
    try:
        killed_update(wine, packages[1], stopper)
        settled(machine)
        # The stopper holds the victim at the point, and no one went on with the swap past the request of that point.
        assert len(stopper.drain().seen) == reached, stopper.seen
    finally:
        stopper.close()
    # The journal goes last, so every point leaves it for the next start.
    assert (machine.backup / JOURNAL).exists()

    # The next start settles what the kill left before it reads anything, also where the kill left the installed
    # setup's own folder in the middle of its swap.
    start(wine, machine, packages, where)
    assert one_build_everywhere(machine, packages, swap, version_before) == settles_on


def killed_settle(wine, machine, stopper):
    """A start of the installed setup that the stopper kills while it settles what the last run left."""
    killed_run(wine, machine.setup, stopper, "/mode=offline")
    settled(machine)


@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
@pytest.mark.parametrize("point, first, second", [("first out", ENGINE, 1), ("last out", ENGINE, 6),
                                                  ("first in", WORKER, 1), ("last in", WORKER, 1)],
                         ids=["back-first", "back-middle", "back-after-one-in", "forward-record"])
def test_a_kill_during_the_settle_of_a_kill_leaves_one_build_for_the_start_after_it(wine, machine, packages, point,
                                                                                   first, second, victim):
    """The settle's own renames, or the record that it saves, are cut short in their turn, by a kill of either program,
    while the installed setup settles its own folder."""
    version_before = installed(wine, machine, packages)
    folders, counts = swap_of(machine, SETUP)
    at = SETUP_POINTS[point]
    settles_on = 2 if reached_by(at, first, SETUP_REQUEST_ENDS) >= SETUP_NO_RETURN else 1
    stopper = Stopper(wine, folders, counts, first, at)
    try:
        killed_update(wine, packages[1], stopper)
        settled(machine)
    finally:
        stopper.close()

    stopper = Stopper(wine, folders, counts, victim, second)
    try:
        killed_settle(wine, machine, stopper)
    finally:
        stopper.close()
    assert (machine.backup / JOURNAL).exists()
    start(wine, machine, packages, "installed")
    assert one_build_everywhere(machine, packages, SETUP, version_before) == settles_on


@pytest.mark.parametrize("where", ["package", "installed"])
def test_a_power_cut_after_a_finished_update_leaves_the_new_build_in_files_record_and_registry(wine, machine, packages,
                                                                                               where):
    version_before = installed(wine, machine, packages)
    machine.reboot()
    with EngineHost(wine, packages[1].folder) as engine:
        engine.set("offline")
        assert engine.prepare("/update")["result"] == 0
    settled(machine)
    wine.power_cut()
    start(wine, machine, packages, where)
    assert one_build_everywhere(machine, packages, SETUP, version_before) == 2


def test_a_journal_that_cannot_be_read_holds_the_next_start_back_and_stays(wine, build, machine, packages):
    """It alone says which files of the copy are of which build."""
    old, new = packages
    installed(wine, machine, packages)
    folders, counts = swap_of(machine, "notes")
    stopper = Stopper(wine, folders, counts, ENGINE, COPY_POINTS["last out"])
    try:
        killed_update(wine, new, stopper)
        settled(machine)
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
    with EngineHost(wine, old.folder) as engine:
        engine.prepare("/mode=offline")
    settled(machine)
    assert not (machine.backup / JOURNAL).exists()
    assert one_build(machine, packages, "notes") == 1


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
