"""Runs in which a product fails, is cancelled, or asks for a restart or another pass."""

import json
import os
import shutil

import pytest

from tests.support.file_events import FileEvents
from tests.support.immutable import immutable
from tests.support.setup.host import RUN_UI, SHOW_ERROR, EngineHost
from tests.support.setup.machine import RUN_ONCE_KEY, files_in, registry
from tools import logs

FAIL, ABORTED, SOME_FAILED, ALL_FAILED, REBOOT_NEEDED = 0xE0010003, 0xE0010057, 0xA001F90D, 0xE001F90E, 0xE001F90B
FAILURE = 0x80000000
MODULE_OF_ANOTHER_PRODUCT = 0xE001F91A
UNSUPPORTED_FILE = 0xA0018FB8
AT_END, AT_ONCE = 1, 2


def run(machine, folder, command_line=""):
    """The body of "exec_finished" and the products' results."""
    with EngineHost(machine.wine, folder) as engine:
        assert engine.prepare(command_line)["action"] == RUN_UI
        outcome = engine.execute()
    machine.wait_for_cleanup()
    return outcome, engine.product_results()


def test_a_failing_product_blocks_its_dependant_and_no_other(machine, package):
    package.add_scripted("broken", result=FAIL)
    package.add_scripted("addon", requires=["broken"])
    outcome, results = run(machine, package.folder, "/install=addon,broken,runtime")
    assert (outcome["result"], sorted(results)) == (SOME_FAILED, [("broken", FAIL), ("runtime", 0)])
    assert {folder.name for folder in machine.base.iterdir()} == {"Setup", "runtime"}
    assert machine.backed_up_builds().keys() == {"setup", "runtime"}


def test_a_module_that_answers_under_another_name_fails_its_product_and_no_other(machine, package, build):
    """Its answers never come under the name that the setup waits for, neither to its run nor to its clean-up: the
    first of them fails the product, and the log names both names."""
    package.add_scripted("clk", reports_as="clock")
    outcome, results = run(machine, package.folder, "/install=clk,runtime")
    assert (outcome["result"], sorted(results)) == (SOME_FAILED, [("clock", 0), ("runtime", 0)])
    failing = [record for file in logs.files_in(machine.wine).values()
               for record in logs.read_records(file, logs.keys_of(build)) if record.severity == "ERROR"
               and "'STR:clk'" in record.message and "'STR:clock'" in record.message]
    assert {event: f"0x{MODULE_OF_ANOTHER_PRODUCT:08x}" in record.message for record in failing
            for event in ("exec_prod_finished", "product_cleanup_finished") if event in record.message} == \
        {"exec_prod_finished": True, "product_cleanup_finished": True}, failing


def test_an_install_in_which_everything_fails_leaves_nothing(machine, package):
    package.add_scripted("broken", result=FAIL)
    outcome, _ = run(machine, package.folder, "/install=broken")
    assert outcome["result"] == ALL_FAILED
    assert (machine.setup_record(), files_in(machine.base), machine.backup.exists()) == (None, {}, False)


def test_cancel_reaches_the_running_product_and_stops_the_rest(wine, machine, package):
    package.add_scripted("slow", block=True, requires=["runtime"])
    package.add_scripted("addon", requires=["slow"])
    with EngineHost(wine, package.folder) as engine:
        engine.prepare("/install=addon,slow,runtime")
        engine.run("execute")
        engine.wait_for("slow:script_running")
        engine.run("cancel")
        outcome = engine.wait_for("exec_finished")
        assert engine.installed() == {"runtime"}
    assert (outcome["result"], outcome["canceled"]) == (ABORTED, 1)
    assert engine.product_results() == [("runtime", 0), ("slow", ABORTED)]
    assert {folder.name for folder in machine.base.iterdir()} == {"Setup", "runtime"}


def script_installed(machine, product, **script):
    """What the installed copy's module of a scripted product does from now on."""
    (machine.setup / f"kiv{product}setupx.json").write_text(json.dumps(script))


def cancel_when_running(engine, product):
    engine.wait_for(f"{product}:script_running")
    engine.run("cancel")


def repair_offline(machine, product):
    """Damages the product and repairs it from the installed copy alone. Answers the product's files afterwards."""
    script_installed(machine, product)
    (machine.base / product / "about.txt").write_bytes(b"damaged")
    outcome, results = run(machine, machine.setup, "/repair=all /mode=offline")
    assert (outcome["result"], results) == (0, [(product, 0)])
    return machine.files_of(product)


def test_a_cancelled_repair_and_a_removal_that_leaves_the_product_keep_the_copy_for_the_next_repair(
    wine, machine, package
):
    package.add_scripted("tool", files={"about.txt": b"About"})
    payload = package.payload("tool")
    run(machine, package.folder, "/install=tool")

    script_installed(machine, "tool", block=True)
    with EngineHost(wine, machine.setup) as engine:
        engine.prepare("/repair=all /mode=offline")
        engine.run("execute")
        cancel_when_running(engine, "tool")
        assert engine.wait_for("exec_finished")["result"] == ABORTED
    machine.wait_for_cleanup()
    assert (machine.backed_up_builds()["tool"], files_in(machine.backup / "tool")) == ({"payload": 1}, payload)
    assert repair_offline(machine, "tool") == payload

    # The second removal is reported as done, yet the product's record stays.
    for result in (FAIL, 0):
        script_installed(machine, "tool", result=result)
        assert run(machine, machine.setup, "/uninstall=all")[1] == [("tool", result)]
        assert (machine.version_of("tool"), machine.backed_up_builds()["tool"]) == ("1.0", {"payload": 1})
        assert repair_offline(machine, "tool") == payload


@pytest.mark.parametrize("how", ["cancelled", "stopped by a folder", "failed once recorded", "failed under the old version"])
def test_after_an_update_that_fails_the_copy_is_of_the_build_that_the_product_names(wine, machine, package, how):
    """The module replaces files one by one and records the new build last, so only the last two of these name it. The
    version text is no build: the last keeps it at "1.0"."""
    package.add_scripted("tool", files={"about.txt": b"Old"})
    old = package.payload("tool")
    run(machine, package.folder, "/install=tool")
    version = "1.0" if how == "failed under the old version" else "2.0"
    new_files = {"version.txt": version.encode(), "about.txt": b"New", "zz.txt": b"Added"}
    script = {"cancelled": {"block": True}, "stopped by a folder": {}}.get(how, {"late_result": FAIL})
    package.add_scripted("tool", files=new_files, build=2, **script)
    new = package.payload("tool")
    blocker = machine.base / "tool" / "zz.txt"
    if how == "stopped by a folder":
        blocker.mkdir()

    with EngineHost(wine, package.folder) as engine:
        engine.set("offline")
        engine.run("prepare", command_line="/update")
        if how == "cancelled":
            cancel_when_running(engine, "tool")
        engine.wait_for("prepare_finished")
    machine.wait_for_cleanup()
    [(product, result)] = engine.product_results()
    assert (product, bool(result & FAILURE)) == ("tool", True)
    if how == "stopped by a folder":
        assert machine.files_of("tool")["about.txt"] == b"New"
        blocker.rmdir()

    version, build, payload = (version, 2, new) if how.startswith("failed") else ("1.0", 1, old)
    assert (machine.version_of("tool"), machine.backed_up_builds()["tool"]) == (version, {"payload": build})
    assert files_in(machine.backup / "tool").items() >= payload.items()
    assert repair_offline(machine, "tool") == payload
    assert machine.version_of("tool") == version


def test_a_copy_that_cannot_be_replaced_whole_stays_as_it_was(wine, machine, package):
    package.add_scripted("tool", files={"about.txt": b"Old"})
    old = package.payload("tool")
    run(machine, package.folder, "/install=tool")
    package.add_scripted("tool", files={"version.txt": b"2.0", "about.txt": b"New", "zz.txt": b"Added"}, build=2)
    new = package.payload("tool")
    with immutable(machine.backup / "tool" / "about.txt"), EngineHost(wine, package.folder) as engine:
        engine.set("offline")
        assert engine.prepare("/update")["result"] == 0
    machine.wait_for_cleanup()
    assert engine.product_results() == [("tool", 0)]
    assert (machine.version_of("tool"), machine.backed_up_builds()["tool"]) == ("2.0", {"payload": 1})
    assert files_in(machine.backup / "tool") == old
    assert sorted(path.name for path in machine.backup.iterdir()) == ["package_bck.cfg", "tool"]

    # That copy is of the build before, so a repair from it would be a downgrade: its source is missing, and the
    # product's module does not run.
    script_installed(machine, "tool")
    outcome, results = run(machine, machine.setup, "/repair=all /mode=offline")
    assert (outcome["result"], results) == (ALL_FAILED, [])
    assert (machine.version_of("tool"), machine.files_of("tool")) == ("2.0", new)

    # Nor is the package of build 1 that the product was first installed from, although it wins a tie with the copy.
    package.add_scripted("tool", files={"about.txt": b"Old"})
    outcome, results = run(machine, package.folder, "/repair=all /mode=offline")
    assert (outcome["result"], results) == (ALL_FAILED, [])
    assert (machine.version_of("tool"), machine.files_of("tool")) == ("2.0", new)


def test_what_a_replacement_cut_short_left_beside_a_copy_goes_with_the_copy(machine, package):
    package.add_scripted("tool")
    run(machine, package.folder, "/install=tool,runtime")
    beside = [machine.backup / f"tool.{kind}" for kind in ("new", "previous")]
    beside_setup = [machine.base / f"Setup.{kind}" for kind in ("new", "previous")]
    for folder in beside + beside_setup:
        folder.mkdir()
        (folder / "kivsetupx.exe").write_bytes(b"left by a power cut")

    # No journal names them, so the start deletes them before it reads a copy.
    assert run(machine, machine.setup, "/uninstall=tool")[1] == [("tool", 0)]
    assert [folder.exists() for folder in beside + beside_setup] == [False] * 4
    assert run(machine, machine.setup, "/uninstall=all")[0]["result"] == 0
    assert files_in(machine.base) == {}


@pytest.mark.parametrize("restart, first_run", [(AT_END, ["driver", "addon"]), (AT_ONCE, ["driver"])])
def test_a_restart_holds_the_next_setup_back_until_it_has_happened(wine, machine, package, restart, first_run):
    package.add_scripted("driver", restart=restart)
    package.add_scripted("addon", requires=["driver"])
    command_line = "/install=addon,driver"
    outcome, results = run(machine, package.folder, command_line)
    assert (outcome["result"], outcome["restart"]) == (0, restart)
    assert results == [(product, 0) for product in first_run]
    resume = f'"{wine.name(package.folder)}\\kivsetupx.exe" {command_line}'
    assert (registry(wine, RUN_ONCE_KEY) or {}).get("KivSetup") == (resume if restart == AT_ONCE else None)
    assert machine.temp.exists() == (restart == AT_ONCE)

    with EngineHost(wine, package.folder) as engine:
        assert engine.prepare(command_line)["result"] == REBOOT_NEEDED

    # Whatever else the restart does, a mark of an earlier boot counts for nothing and goes.
    marker = machine.restart_marker.read_bytes()
    wine.builtin("reg", "delete", RUN_ONCE_KEY, "/f")
    machine.reboot()
    machine.restart_marker.write_bytes(marker)
    package.add_scripted("driver")
    with EngineHost(wine, package.folder) as engine:
        assert engine.prepare(command_line)["action"] == RUN_UI
    machine.wait_for_cleanup()
    assert not machine.restart_marker.exists()
    assert run(machine, package.folder, command_line)[1] == [("driver", 0), ("addon", 0)]


def test_a_shared_product_goes_in_another_pass_with_its_last_user(machine, package):
    package.add_scripted("shared", wants_removal=True)
    for user in ("one", "two"):
        package.add_scripted(user, requires=["shared"])
    assert run(machine, package.folder, "/install=one,two,shared")[0]["result"] == 0
    assert run(machine, machine.setup, "/uninstall=one")[1] == [("one", 0)]
    assert run(machine, machine.setup, "/uninstall=two")[1] == [("two", 0), ("shared", 0)]
    assert (machine.setup_record(), files_in(machine.base)) == (None, {})


def test_the_setup_stays_for_a_product_whose_module_is_lost(machine, package):
    package.add_scripted("other")
    run(machine, package.folder, "/install=other,runtime")
    (machine.setup / "kivothersetupx.dll").unlink()
    assert run(machine, machine.setup, "/uninstall=all")[1] == [("runtime", 0)]
    assert machine.setup_record() is not None
    assert files_in(machine.backup / "other") == package.payload("other")


def test_an_update_that_cannot_load_a_product_says_so_and_updates_the_others(wine, machine, package):
    package.add_scripted("zulu")
    run(machine, package.folder, "/install=runtime,zulu")
    package.write("runtime", "version.txt", b"2.0")
    package.write("setup", "kivzulusetupx.dll", b"not a module")
    package.set_build(2)
    with EngineHost(wine, package.folder) as engine:
        engine.set("offline")
        answer = engine.prepare("/update")
    assert (answer["action"], answer["result"]) == (SHOW_ERROR, UNSUPPORTED_FILE)
    assert [machine.version_of(product) for product in ("runtime", "zulu", "notes")] == ["2.0", "1.0", None]


ANOTHER_USER = 4242  # Wine reads a file of another host user as owned by S-1-5-7.


# Relative to C:\ProgramData\Kiv: a backup, its folder, the list of backups, and the folders above them.
@pytest.mark.parametrize("planted, action", [("Setup/tool/about.txt", RUN_UI), ("Setup/tool", RUN_UI),
                                             ("Setup/package_bck.cfg", SHOW_ERROR), ("Setup", SHOW_ERROR),
                                             ("", SHOW_ERROR)])
def test_an_offline_repair_takes_nothing_that_another_user_may_have_changed(machine, package, planted, action):
    package.add_scripted("tool", files={"about.txt": b"About"})
    run(machine, package.folder, "/install=tool")
    (machine.backup / "tool/about.txt").write_bytes(b"planted")
    os.chown(machine.backup.parent / planted, ANOTHER_USER, ANOTHER_USER)

    script_installed(machine, "tool")
    (machine.base / "tool/about.txt").write_bytes(b"damaged")
    with EngineHost(machine.wine, machine.setup) as engine:
        # Without the list nothing is installed that could be repaired; without the file the product's staging fails.
        assert engine.prepare("/repair=all /mode=offline")["action"] == action
        if action == RUN_UI:
            assert engine.execute()["result"] == ALL_FAILED
    machine.wait_for_cleanup()
    assert machine.files_of("tool")["about.txt"] == b"damaged"


# Any user may make the shared data folder before the setup first runs, and leave the mark of a pending restart there.
@pytest.mark.parametrize("planted", ["Setup/KivSetup_4FB6F1D9-7DE3-4E95-A226-42E1711E3F86.dat", "Setup", ""])
def test_a_restart_mark_that_another_user_may_have_left_holds_no_setup_back(machine, package, planted):
    package.add_scripted("tool")
    machine.restart_marker.parent.mkdir(parents=True)
    machine.restart_marker.write_bytes(b"")
    os.chown(machine.backup.parent / planted, ANOTHER_USER, ANOTHER_USER)
    with EngineHost(machine.wine, package.folder) as engine:
        assert engine.prepare("/install=tool")["action"] == RUN_UI


# What a start judges below the shared data folder it reads through the very handle that was judged: a second open by
# name would read whatever another user put there after the judgement.
@pytest.mark.parametrize("name", ["package_bck.cfg", "KivSetup_4FB6F1D9-7DE3-4E95-A226-42E1711E3F86.dat"])
def test_a_start_reads_the_setup_data_that_it_judges_through_the_judged_handle(machine, package, name):
    package.add_scripted("tool")
    run(machine, package.folder, "/install=tool")
    marked = name != "package_bck.cfg"
    if marked:
        # Of this boot, so that the start keeps it and holds the setup back.
        machine.mark_restart_pending()
    with FileEvents(machine.backup) as events:
        with EngineHost(machine.wine, machine.setup) as engine:
            assert engine.prepare("/repair=all /mode=offline")["action"] == (SHOW_ERROR if marked else RUN_UI)
        kinds = [kind for _, kind, entry in events.taken()
                 if entry == name and kind in ("open", "access", "close_nowrite")]
    # Each open reads the file before it is closed: none judges it alone, for a later open by name to read it.
    after_opens = [kinds[index + 1] for index, kind in enumerate(kinds) if kind == "open"]
    assert after_opens and set(after_opens) == {"access"}, kinds


# A run cut short in the middle of replacing the copy: the old version.txt is beside it, and the record still names
# build 1, so the next start renames it back. A journal that another user could have left moves nothing.
@pytest.mark.parametrize("owner", [None, ANOTHER_USER], ids=["the worker's", "another user's"])
def test_the_next_start_settles_the_replacement_that_a_journal_names(machine, package, owner):
    package.add_scripted("tool")
    run(machine, package.folder, "/install=tool")
    copy = machine.backup / "tool"
    before = files_in(copy)
    (copy / "version.txt").write_bytes(b"new")
    (machine.backup / "tool.previous").mkdir()
    (machine.backup / "tool.previous" / "version.txt").write_bytes(before["version.txt"])
    (machine.backup / "tool.new").mkdir()
    journal = machine.backup / "replacement.json"
    journal.write_text(json.dumps({"folder": machine.wine.name(copy), "product": "tool", "files": ["version.txt"],
                                   "builds": {"payload": 2}, "version": ""}))
    if owner:
        os.chown(journal, owner, owner)
    with EngineHost(machine.wine, package.folder) as engine:
        assert engine.prepare("/install=tool")["action"] == RUN_UI
    machine.wait_for_cleanup()
    if owner:
        assert (files_in(copy)["version.txt"], journal.exists()) == (b"new", True)
    else:
        assert files_in(copy) == before
        assert sorted(path.name for path in machine.backup.iterdir()) == ["package_bck.cfg", "tool"]


@pytest.fixture
def victim(machine):
    """C:\\victim with a file, and the two folders that a replacement there would work in."""
    folder = machine.wine.path(r"C:\victim")
    for name in ("victim", "victim.new", "victim.previous"):
        (folder.parent / name).mkdir()
        (folder.parent / name / "version.txt").write_bytes(name.encode())
    yield folder
    for name in ("victim", "victim.new", "victim.previous"):
        shutil.rmtree(folder.parent / name, ignore_errors=True)


# The journal names the folder that it renames in, and the worker renames and deletes there with administrator rights.
# Only the setup's own folder and the copy of the product that the journal names are the setup's: a journal that names
# any other folder moves, deletes and makes nothing, and goes.
@pytest.mark.parametrize("product, folder", [
    ("tool", r"C:\victim"),
    ("", r"C:\victim"),
    ("tool", r"C:\ProgramData\Kiv\Setup\tool\..\..\..\..\victim"),
    (r"..\..\..\victim", r"C:\ProgramData\Kiv\Setup\..\..\..\victim"),
    ("tool", r"C:\ProgramData\Kiv\Setup\runtime"),
], ids=["a product's", "the setup's", "climbing out", "a product name that climbs out", "another product's"])
def test_a_journal_settles_no_folder_that_the_setup_does_not_know(machine, package, victim, product, folder):
    package.add_scripted("tool")
    run(machine, package.folder, "/install=tool")
    other = machine.backup / "runtime"
    other.mkdir()
    (other / "version.txt").write_bytes(b"runtime")
    (other.parent / "runtime.previous").mkdir()
    (other.parent / "runtime.previous" / "version.txt").write_bytes(b"previous")
    before = {name: files_in(victim.parent / name) for name in ("victim", "victim.new", "victim.previous")}
    journal = machine.backup / "replacement.json"
    journal.write_text(json.dumps({"folder": folder, "product": product, "files": ["version.txt", "other.txt"],
                                   "builds": {"payload": 2}, "version": ""}))
    with EngineHost(machine.wine, package.folder) as engine:
        assert engine.prepare("/install=tool")["action"] == RUN_UI
    machine.wait_for_cleanup()
    assert {name: files_in(victim.parent / name) for name in before} == before
    assert (files_in(other), files_in(other.parent / "runtime.previous")) == ({"version.txt": b"runtime"},
                                                                                {"version.txt": b"previous"})
    assert not journal.exists()
