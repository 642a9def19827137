"""Setups killed between two file operations: of a replacement of the setup's own files or of a product's repair copy,
while a start settles such a kill, or right after the marker of a pending restart was written.

An offline update from a package of build 2 replaces the setup's twelve files of build 1 and the copy of notes. The
engine or the worker is killed right after one rename, or after the journal or the record was written. The next start,
from the package or of the installed setup, then finds one build, in the files, their record and the registry alike,
and nothing beside: no file that only the newer build added, and read-only files as they were, also where the
settle itself was killed. So does a start after
a kill of the start that settled, and one after a power cut that followed a finished update. A first install killed
after its record leaves the setup registered whole or not at all. A removal killed while it
deletes a product's copy leaves no record of it, and the next clean-up deletes what is left, unless it could not
read the record. A marker that no one could
ask to go at the restart holds setups back until the restart, and not after it.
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
SHARE_NONE, SHARE_READ, SHARE_DELETE = 0, 1, 4
ANOTHER_USER = 4242  # Wine reads what another host user owns as owned by S-1-5-7.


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


def killed_update(wine, package, stopper):
    """An offline update from the package, which the stopper kills at its point."""
    update = EngineHost(wine, package.folder)
    update.set("offline")
    update.run("prepare", command_line="/update")
    stopper.run(until=lambda: not update.process.running)
    assert stopper.killed, stopper.seen
    return update


def ended(machine, host, victim, answer):
    """Waits for a run whose victim was killed to end: one that lost only its worker still gives its `answer`."""
    if victim == WORKER:
        host.wait_for(answer)
        host.close()
    else:
        wait_until(lambda: not host.process.running, "the killed engine to end", ENDS)
    settled(machine)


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
        engine.prepare_as_bootstrap("/mode=offline")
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


@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
@pytest.mark.parametrize("swap, point, where", [*[(SETUP, point, where) for point in SETUP_POINTS
                                                  for where in ("package", "installed")],
                                                *[("notes", point, "package") for point in COPY_POINTS]])
def test_a_kill_inside_a_replacement_leaves_one_build_for_the_next_start(wine, machine, packages, swap, point, where,
                                                                        victim):
    version_before = installed(wine, machine, packages[0])
    folders, counts = swap_of(machine, swap)
    at = (SETUP_POINTS if swap == SETUP else COPY_POINTS)[point]
    reached = reached_by(at, victim, SETUP_REQUEST_ENDS if swap == SETUP else COPY_REQUEST_ENDS)
    settles_on = 2 if reached >= (SETUP_NO_RETURN if swap == SETUP else COPY_NO_RETURN) else 1

    stopper = Stopper(wine, folders, counts, victim, at)
    try:
        ended(machine, killed_update(wine, packages[1], stopper), victim, "prepare_finished")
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


def killed_settle(machine, folder, stopper):
    """A start from the folder that the stopper kills while it settles what the last run left."""
    settle = EngineHost(machine.wine, folder)
    settle.run("prepare", command_line="/mode=offline")
    stopper.run(until=lambda: not settle.process.running)
    assert stopper.killed, stopper.seen
    ended(machine, settle, stopper.victim, "prepare_finished")


@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
@pytest.mark.parametrize("point, first, second", [("first out", ENGINE, 1), ("last out", ENGINE, 6),
                                                  ("first in", WORKER, 1), ("last in", WORKER, 1)],
                         ids=["back-first", "back-middle", "back-after-one-in", "forward-record"])
def test_a_kill_during_the_settle_of_a_kill_leaves_one_build_for_the_start_after_it(wine, machine, packages, point,
                                                                                   first, second, victim):
    """The settle's own renames, or the record that it saves, are cut short in their turn, by a kill of either program,
    while the installed setup settles its own folder."""
    version_before = installed(wine, machine, packages[0])
    folders, counts = swap_of(machine, SETUP)
    at = SETUP_POINTS[point]
    settles_on = 2 if reached_by(at, first, SETUP_REQUEST_ENDS) >= SETUP_NO_RETURN else 1
    stopper = Stopper(wine, folders, counts, first, at)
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
    start(wine, machine, packages, "installed")
    assert one_build_everywhere(machine, packages, SETUP, version_before) == settles_on


@pytest.mark.parametrize("where", ["package", "installed"])
def test_a_power_cut_after_a_finished_update_leaves_the_new_build_in_files_record_and_registry(wine, machine, packages,
                                                                                               where):
    version_before = installed(wine, machine, packages[0])
    machine.reboot()
    with EngineHost(wine, packages[1].folder) as engine:
        engine.set("offline")
        assert engine.prepare("/update")["result"] == 0
    settled(machine)
    wine.power_cut()
    start(wine, machine, packages, where)
    assert one_build_everywhere(machine, packages, SETUP, version_before) == 2


@pytest.mark.parametrize("where", ["package", "installed"])
def test_a_version_that_a_finished_update_lost_is_mended_from_the_record(wine, machine, packages, where):
    """What a power cut may leave, made certain: the flush of the key is not shown under Wine."""
    version_before = installed(wine, machine, packages[0])
    with EngineHost(wine, packages[1].folder) as engine:
        engine.set("offline")
        assert engine.prepare("/update")["result"] == 0
    settled(machine)
    machine.set_setup_record(Version=version_before)
    start(wine, machine, packages, where)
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
    stopper = Stopper(wine, folders, counts, ENGINE, SETUP_POINTS["last out"])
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
        ("runtime.new", "about.txt", "moved")][:at], stopper.seen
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
    start(wine, machine, packages, "installed")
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

