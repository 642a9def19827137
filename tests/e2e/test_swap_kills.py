"""Setups killed between two file operations: of a replacement of the setup's own files or of a product's repair copy,
or right after the marker of a pending restart was written.

An offline update from a package of build 2 replaces the setup's twelve files of build 1 and the copy of notes. The
engine or the worker is killed right after one rename, or after the journal or the record was written. The next start
then finds one build, in the files, their record and the registry alike, and nothing beside: no file that only the
newer build added, and read-only files as they were, also where the settle itself was killed. A removal killed while
it deletes a product's copy leaves no record of it, and the next clean-up deletes what is left, unless it could not
read the record. A marker that no one could ask to go at the restart holds setups back until the restart, and not
after it.
"""

import json
import os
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
# The setup's swap: the journal, then its twelve files out and the twelve new ones in, the record, the journal's delete.
# Each point with the build that the next start settles on: the new one once the record names it.
SETUP_POINTS = {"journal": (1, 1), "first out": (2, 1), "last out": (13, 1), "first in": (14, 1), "last in": (25, 1),
                "record": (26, 2)}
# The renames of the copy of notes: its three files out, then the new ones in.
COPY_POINTS = {"first out": (1, 1), "last out": (3, 1), "first in": (4, 1), "last in": (6, 1)}
# The worker moves all files out in one request and all in with another, and finishes a request that it has begun
# though the engine is gone: the last operation of each request.
SETUP_REQUEST_ENDS, COPY_REQUEST_ENDS = (1, 13, 25, 26), (3, 6)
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
    """Installs runtime and notes from the package, as every case here begins."""
    with EngineHost(wine, package.folder) as engine:
        engine.prepare("/install=runtime,notes")
        assert engine.execute()["result"] == 0
    settled(machine)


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


@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
@pytest.mark.parametrize("swap, point", [*[(SETUP, point) for point in SETUP_POINTS],
                                         *[("notes", point) for point in COPY_POINTS]])
def test_a_kill_inside_a_replacement_leaves_one_build_for_the_next_start(wine, machine, packages, swap, point, victim):
    old, new = packages
    with EngineHost(wine, old.folder) as engine:
        engine.prepare("/install=runtime,notes")
        assert engine.execute()["result"] == 0
    settled(machine)
    version_before = machine.setup_record()["Version"]

    if swap == SETUP:
        folders, counted = [machine.base, machine.setup, machine.backup], {
            machine.setup, machine.base / "Setup.previous"}
        at, settles_on = SETUP_POINTS[point]
        request_ends = SETUP_REQUEST_ENDS
    else:
        folders, counted = [machine.backup, machine.backup / "notes"], {
            machine.backup / "notes", machine.backup / "notes.previous"}
        at, settles_on = COPY_POINTS[point]
        request_ends = COPY_REQUEST_ENDS
    reached = at if victim == WORKER else min(end for end in request_ends if end >= at)

    def counts(path):
        return path.parent in counted or (swap == SETUP and path.name in (JOURNAL, RECORD)
                                          and path.parent == machine.backup)

    stopper = Stopper(wine, folders, counts, victim, at)
    try:
        ended(machine, killed_update(wine, new, stopper), victim, "prepare_finished")
        # The stopper holds the victim at the point, and no one went on with the swap past the request of that point.
        assert len(stopper.drain().seen) == reached, stopper.seen
    finally:
        stopper.close()
    # The record is written whole, and it alone says which way the next start goes.
    recorded = set(machine.backed_up_builds()[swap].values())
    assert recorded == {settles_on}, stopper.seen
    # The journal goes last, so every point leaves it for the next start.
    assert (machine.backup / JOURNAL).exists()

    # The next start, from the package of build 1, settles what the kill left before it reads anything.
    with EngineHost(wine, old.folder) as engine:
        engine.prepare("/mode=offline")
    settled(machine)
    assert not (machine.backup / JOURNAL).exists()
    leftovers = [path.name for path in [*machine.base.iterdir(), *machine.backup.iterdir()]
                 if path.suffix in (".new", ".previous")]
    assert leftovers == []
    number = one_build(machine, packages, swap)
    assert {number} == recorded
    if swap == SETUP:
        version = machine.setup_record()["Version"]
        assert (version == version_before) == (number == 1), (version, version_before, number)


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


# The last rename into the copy, before its record: the setup's twelve old files out after the journal, then its
# thirteen new ones in; the three files of notes out, then its four in. A journal of an earlier build does not list
# the added files.
@pytest.mark.parametrize("swap, at, read_only, earlier", [(SETUP, 26, False, False), ("notes", 7, False, False),
                                                          ("notes", 7, True, False), ("notes", 7, False, True)],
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


def test_a_replacement_whose_record_cannot_be_saved_takes_away_what_only_the_new_build_added(wine, build, machine):
    """The replacement undoes itself, the setup's own first, where the record cannot take the place of the old one."""
    packages = old, new = adding_packages(wine, build, "held record", read_only=False)
    installed(wine, machine, old)
    with EngineSide(wine, build, wine.drive_c / "record holder") as holder:
        assert holder("hold", machine.backup / RECORD, SHARE_READ) == 0
        with EngineHost(wine, new.folder) as engine:
            engine.set("offline")
            assert engine.prepare("/update")["result"] != 0
        settled(machine)
    assert not (machine.backup / JOURNAL).exists()
    leftovers = [path.name for path in [*machine.base.iterdir(), *machine.backup.iterdir()]
                 if path.suffix in (".new", ".previous")]
    assert leftovers == []
    assert one_build(machine, packages, SETUP) == one_build(machine, packages, "notes") == 1


@pytest.mark.parametrize("victim", [ENGINE, WORKER], ids=["engine", "worker"])
def test_a_settle_killed_as_it_puts_the_old_files_back_is_taken_again_from_there(wine, machine, packages, victim):
    """The update of notes is killed after its last rename into the copy, and the settle that undoes it after the first
    old file is back: where the engine is killed, its worker puts them all back. The next start goes on from there and
    deletes none of the old files."""
    old, new = packages
    installed(wine, machine, old)
    copy = machine.backup / "notes"
    counted = {copy, machine.backup / "notes.previous"}
    at, _ = COPY_POINTS["last in"]
    stopper = Stopper(wine, [machine.backup, copy], lambda path: path.parent in counted, WORKER, at)
    try:
        ended(machine, killed_update(wine, new, stopper), WORKER, "prepare_finished")
    finally:
        stopper.close()

    stopper = Stopper(wine, [machine.backup, copy], lambda path: path.parent == copy, victim, 1)
    try:
        settle = EngineHost(wine, old.folder)
        settle.run("prepare", command_line="/mode=offline")
        stopper.run(until=lambda: not settle.process.running)
        assert stopper.killed, stopper.seen
        ended(machine, settle, victim, "prepare_finished")
    finally:
        stopper.close()
    assert (machine.backup / JOURNAL).exists()

    started_offline(wine, machine, old)
    assert not (machine.backup / JOURNAL).exists()
    assert one_build(machine, packages, "notes") == 1


def test_a_journal_that_cannot_be_read_holds_the_next_start_back_and_stays(wine, build, machine, packages):
    """It alone says which files of the copy are of which build."""
    old, new = packages
    with EngineHost(wine, old.folder) as engine:
        engine.prepare("/install=runtime,notes")
        assert engine.execute()["result"] == 0
    settled(machine)
    counted = {machine.backup / "notes", machine.backup / "notes.previous"}
    at, _ = COPY_POINTS["last out"]
    stopper = Stopper(wine, [machine.backup, machine.backup / "notes"], lambda path: path.parent in counted, ENGINE, at)
    try:
        update = killed_update(wine, new, stopper)
        wait_until(lambda: not update.process.running, "the killed engine to end", ENDS)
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
