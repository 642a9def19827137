"""Setups that are killed at one of their events, that cannot write, or that meet another setup.

A kill is by process id: of the test host, which stands in for kivsetupx.exe and so holds the engine, or of the worker
that the engine started. Afterwards no process of the setup is left, and the next run from the package completes.
"""

import contextlib
import os
import shutil
import signal
import threading

import pytest

from tests.support import hosts
from tests.support.setup.host import SHOW_FAILED_REQUIREMENT, EngineHost
from tests.support.setup.machine import Machine, files_in
from tests.support.setup.package import SamplePackage
from tests.support.setup.release import CODE, HOSTS, Release
from tests.worker.engine_side import SHARE_READ, SHARE_READ_AND_DELETE, EngineSide
from tools.wine.prefix import TIME_LIMIT, wait_until

TAG = "fault-tests"
PRODUCTS = ["runtime", "notes"]
ENDS = 60  # seconds for every process of a setup to end, once it has been killed or has finished
FAILURE, NO_MODE, ALREADY_RUNNING = 0x80000000, 0xE001F900, 0xE001F921
REBOOT_NEEDED, AT_END = 0xE001F90B, 1
CHECK_ALREADY_RUNNING = 4  # what prepare_finished's "init_result" says of another setup

PREPARE = ["prepare_started", "self_update_started", "self_update_finished", "prepare_ui_started",
           "prepare_ui_finished", "prepare_setup_started", "prepare_setup_finished"]
TIDY = ["notes:product_cleanup_finished", "runtime:product_cleanup_finished", "exec_finished"]
FINALIZE = ["finalize_started", "finalize_finished"]
# The events of each run in their order.
EVENTS = {
    "install": [*PREPARE, "prepare_finished", "exec_started", "runtime:exec_prod_finished", "notes:exec_prod_finished",
                *TIDY, *FINALIZE],
    "update": [*PREPARE, "exec_started", "notes:exec_prod_finished", *TIDY, "prepare_finished", *FINALIZE],
    "removal": [*PREPARE[:1], *PREPARE[3:], "prepare_finished", "exec_started", "notes:exec_prod_finished",
                "runtime:exec_prod_finished", *TIDY, *FINALIZE],
}
# The commands that the bootstrap and the page give in each run, each with the event that ends it.
COMMANDS = {
    "install": [("prepare", "prepare_finished"), ("execute", "exec_finished"), ("finalize", "finalize_finished")],
    "update": [("prepare", "prepare_finished"), ("finalize", "finalize_finished")],
    "removal": [("prepare", "prepare_finished"), ("execute", "exec_finished"), ("finalize", "finalize_finished")],
}
COMMAND_LINES = {"install": "", "update": f"/update /fmw.pkg={TAG}", "removal": "/uninstall=all"}
# The worker starts once "exec_started" has gone out.
CASES = [(kind, event, victim) for kind, events in EVENTS.items() for event in events
         for victim in ("setup", "worker") if victim == "setup" or events.index(event) > events.index("exec_started")]


@pytest.fixture(scope="module")
def package(wine, build):
    return SamplePackage(build, wine.drive_c / "package")


@pytest.fixture
def machine(wine):
    machine = Machine(wine)
    machine.wipe()
    return machine


class Run:
    """One run of the setup, which the test host drives as the bootstrap and the page would."""

    def __init__(self, kind, machine, folder):
        self.kind = kind
        self.engine = EngineHost(machine.wine, folder)
        assert self.engine.load_result == 0, f"the engine did not load: {self.engine.load_result:#x}"
        self.commands = list(COMMANDS[kind])
        self.pending = None

    def until(self, event):
        """Returns once the event has gone out, with the thread that sent it held there."""
        self.engine.hold(event)
        while self.commands:
            command, finished = self.commands.pop(0)
            self._give(command)
            if EVENTS[self.kind].index(event) <= EVENTS[self.kind].index(finished):
                self.engine.wait_for(event)
                if event != finished:
                    self.pending = finished
                return self
            self.engine.wait_for(finished)
        raise AssertionError(f"{event} is not an event of the run")

    def to_end(self):
        if self.pending:
            self.engine.wait_for(self.pending)
        for command, finished in self.commands:
            self._give(command)
            self.engine.wait_for(finished)
        self.engine.close()
        return self

    def _give(self, command):
        """The bootstrap gives no command after a prepare that answered with a failed requirement."""
        refused = [event.body for event in self.engine.events
                   if event.name == "prepare_finished" and event.body["action"] == SHOW_FAILED_REQUIREMENT]
        assert not refused, f"the setup was refused: {refused[0]}"
        options = {"command_line": COMMAND_LINES[self.kind]} if command == "prepare" else {}
        self.engine.run(command, **options)

    def finished(self, name):
        return next(event.body for event in self.engine.events if event.name == name)

    def result(self):
        """How the run ended, as "exec_finished" told it."""
        return self.finished("exec_finished")["result"]


class Scene:
    """A machine with the sample package, made ready for a run of some kind, and the servers of an update."""

    def __init__(self, build, machine, package, folder, servers):
        self.build, self.machine, self.package, self.folder, self.servers = build, machine, package, folder, servers
        self.release = None

    def ready_for(self, kind, renewed=()):
        """An update brings a newer notes, and newer builds of the setup's components that are named."""
        if kind != "install":
            self.run("install").to_end()
            self.wait_for_end()
        if kind == "update":
            for host in HOSTS:
                self.servers.enter_context(hosts.turn_at(self.build, host))
            self.release = Release(self.build, self.folder, TAG)
            self.release.renew_notes()
            for component in renewed:
                self.release.renew_code(component)
            self.servers.enter_context(self.release.served(HOSTS))
        return self

    def run(self, kind):
        return Run(kind, self.machine, self.machine.setup if kind == "update" else self.package.folder)

    def wait_for_end(self):
        wait_until(lambda: not self.machine.processes("kivsetup"), "the setup's processes to end", ENDS)

    def completes(self, kind):
        """Once the setup has ended, a run from the package does all that a run of that kind does."""
        self.wait_for_end()
        machine = self.machine
        # A removal that was killed after it had removed all finds nothing to do.
        done = kind == "removal" and machine.setup_record() is None
        run = self.run(kind).to_end()
        assert run.result() == (NO_MODE if done else 0)
        self.wait_for_end()
        if kind == "install":
            assert [machine.files_of(product) for product in PRODUCTS] == [self.package.payload(p) for p in PRODUCTS]
            assert [machine.version_of(product) for product in PRODUCTS] == ["1.0", "1.0"]
            assert set(PRODUCTS) <= set(machine.backed_up_builds())
        elif kind == "update":
            assert run.finished("prepare_finished")["result"] == 0
            assert machine.files_of("notes") == files_in(self.release.package.folder_of("notes"))
            assert machine.version_of("notes") == self.release.version
        else:
            assert [machine.version_of(product) for product in PRODUCTS] == [None, None]
            assert machine.setup_record() is None
            assert not machine.base.exists() or list(machine.base.iterdir()) == []


@pytest.fixture
def scene(build, package, machine, tmp_path):
    with contextlib.ExitStack() as servers:
        yield Scene(build, machine, package, tmp_path, servers)


@pytest.mark.parametrize("kind, event, victim", CASES, ids=[f"{k}-{e}-{v}" for k, e, v in CASES])
def test_a_killed_setup_ends_and_the_next_run_completes(wine, machine, scene, kind, event, victim):
    run = scene.ready_for(kind).run(kind).until(event)
    if victim == "setup":
        wine.kill(run.engine.process.id)
        run.engine.process.wait()
    else:
        [worker] = machine.processes("kivsetupwrkx.exe")
        os.kill(int(worker.name), signal.SIGKILL)
        run.engine.release()
        run.to_end()
        # Where a product still had to run, it failed.
        last_product = max(index for index, name in enumerate(EVENTS[kind]) if name.endswith(":exec_prod_finished"))
        assert bool(run.result() & FAILURE) == (EVENTS[kind].index(event) < last_product)
    scene.completes(kind)


@pytest.mark.parametrize("kind, obstacle", [("install", "notes"), ("update", "notes/{number}.txt")])
def test_a_write_that_fails_fails_the_product_and_the_next_run_completes(machine, scene, kind, obstacle):
    """A file stands where the product's folder should be made, or a folder where a file should be written."""
    scene.ready_for(kind)
    before = machine.version_of("notes")
    blocker = machine.base / obstacle.format(number=scene.release.number if scene.release else 0)
    blocker.parent.mkdir(parents=True, exist_ok=True)
    blocker.touch() if kind == "install" else blocker.mkdir()
    run = scene.run(kind).to_end()
    assert run.result() & FAILURE
    assert (machine.version_of("runtime"), machine.version_of("notes")) == ("1.0", before)
    scene.wait_for_end()
    blocker.unlink() if kind == "install" else blocker.rmdir()
    scene.completes(kind)


@pytest.mark.parametrize("share", [SHARE_READ, SHARE_READ_AND_DELETE], ids=["read", "read and delete"])
def test_a_file_that_is_held_open_during_an_update(wine, build, machine, scene, share):
    """Only a file that its holder lets be renamed can be moved aside for the new one, and goes at the restart."""
    scene.ready_for("update")
    held = machine.base / "notes" / "version.txt"
    with EngineSide(wine, build, wine.drive_c / f"holder {share}") as holder:
        assert holder("hold", held, share) == 0
        run = scene.run("update").to_end()
        scene.wait_for_end()
    if share == SHARE_READ:
        assert run.result() & FAILURE
        assert machine.version_of("notes") == "1.0"
    else:
        assert run.result() == 0
        # It waits for the restart under a name of its own, which no later run uses.
        [side] = held.parent.glob("version.txt.old.kiv-*")
        assert side.read_text() == "1.0\n" and not held.with_name("version.txt.old").exists()
        wine.reboot()
        assert not side.exists()
    scene.completes("update")


def test_a_file_that_is_held_open_during_a_removal_goes_at_the_restart(wine, build, machine, scene):
    scene.ready_for("removal")
    held = machine.base / "notes" / "welcome.txt"
    with EngineSide(wine, build, wine.drive_c / "holder of a removal") as holder:
        assert holder("hold", held, SHARE_READ) == 0
        run = scene.run("removal").to_end()
        scene.wait_for_end()
    assert (run.result(), run.finished("exec_finished")["restart"]) == (0, AT_END)
    assert (machine.version_of("notes"), machine.setup_record()) == (None, None)
    with EngineHost(wine, scene.package.folder) as refused:
        assert refused.prepare()["result"] == REBOOT_NEEDED
    wine.reboot()
    assert not held.exists()
    scene.completes("install")


@pytest.mark.parametrize("renewed", [[], ["sapix"]], ids=["same engine", "newer engine"])
def test_the_real_bootstrap_killed_while_an_update_downloads(wine, build, machine, scene, renewed):
    release = scene.ready_for("update", renewed).release
    asked, answered = threading.Event(), threading.Event()
    payload = f"payload_{release.number}.cab"
    release.faults = {(host, payload): lambda content: (asked.set(), answered.wait(TIME_LIMIT)) and content
                      for host in HOSTS}
    bootstrap = machine.setup / "kivsetupx.exe"
    shutil.copy(build.bin / "kivsetupx.exe", bootstrap)
    update = wine.start(bootstrap, "/update", f"/fmw.pkg={TAG}")
    assert asked.wait(TIME_LIMIT)
    assert machine.processes("kivsetupwrkx.exe")
    wine.kill(update.id)
    answered.set()
    scene.wait_for_end()
    assert machine.version_of("notes") == "1.0"

    assert wine.run(bootstrap, "/update", f"/fmw.pkg={TAG}").code == 0
    scene.wait_for_end()
    assert machine.version_of("notes") == release.version
    assert machine.files_of("notes") == files_in(release.package.folder_of("notes"))
    installed, published = files_in(machine.setup), files_in(release.package.folder)
    assert [CODE[code] for code in renewed if installed[CODE[code]] != published[CODE[code]]] == []


def test_a_second_setup_is_refused_while_one_runs(wine, build, machine, scene):
    first = scene.ready_for("install").run("install").until("runtime:exec_prod_finished")
    with EngineHost(wine, scene.package.folder) as second:
        answer = second.prepare()
        assert (answer["action"], answer["init_result"]) == (SHOW_FAILED_REQUIREMENT, CHECK_ALREADY_RUNNING)
    assert wine.run(build.bin / "kivsetupx.exe", "/update").code == ALREADY_RUNNING
    first.engine.release()
    assert first.to_end().result() == 0
    scene.completes("install")


def test_a_setup_that_starts_as_another_ends_keeps_its_temporary_folder(wine, build, machine):
    """The first setup's clean-up waits for its process, which may outlive its engine. By then a second one can run."""
    package = SamplePackage(build, wine.drive_c / "waiting package")
    proceed = wine.drive_c / "proceed"
    package.add_scripted("scripted", requires=["runtime"], await_file=wine.name(proceed))
    package.offer("runtime", "scripted")
    proceed.touch()
    first = EngineHost(wine, package.folder)
    first.prepare()
    assert first.execute()["result"] == 0
    first.run("finalize")
    first.wait_for("finalize_finished")
    first.unload()
    wait_until(lambda: machine.processes("/cleanDirs="), "the first setup's clean-up to wait for its end")
    proceed.unlink()
    with EngineHost(wine, package.folder) as second:
        second.prepare()
        second.run("execute")
        second.wait_for("scripted:script_running")
        kept = sorted(machine.temp.rglob("*"))
        first.close()
        wait_until(lambda: not machine.processes("/cleanDirs="), "the first setup's clean-up to end", ENDS)
        assert kept and sorted(machine.temp.rglob("*")) == kept
        proceed.touch()
        assert second.wait_for("exec_finished")["result"] == 0
    assert machine.files_of("scripted") == package.payload("scripted")
