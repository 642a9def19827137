"""The real worker's operations, asked for over the real pipe."""

import contextlib
import json
import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

from tests.ipc.wire import text, u32, u64
from tests.support.flushes import flushed_folders, flushed_paths
from tests.support.immutable import immutable
from tests.support.setup.machine import SETUP_KEY
from tests.worker.engine_side import (END_OF_DATA, INVALID_ARGUMENT, INVALID_DATA, SHARE_NOTHING, SHARE_READ,
                                      SHARE_READ_AND_DELETE, SHARE_READ_AND_WRITE, WORKER, EngineSide, failed,
                                      worker_log)
from tools.wine.prefix import wait_until

KEY_NOT_FOUND, FILE_NOT_FOUND, ALREADY_THERE = 0xE0010013, 0xE001003D, 0x6001004F
NOT_SUPPORTED = 0xE0010054
FAIL_IF_EXISTS, OVERWRITE, MOVE_ASIDE = range(3)
HKLM = u32(0x80000002)


def registry(wine, key, view=64):
    """The values of a key of HKLM as text, or None without the key."""
    result = wine.builtin("reg", "query", f"HKLM\\{key}", f"/reg:{view}")
    return None if result.code else dict(re.findall(r"^    (.+?)    REG_\w+    (.*)$", result.text, re.MULTILINE))


def files_in(folder):
    return {str(path.relative_to(folder)): path.read_bytes() for path in folder.rglob("*") if path.is_file()}


def make(folder, files):
    for name, content in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(content)
    return folder


def test_the_registry_is_changed_in_the_64_bit_view(wine, engine):
    key = r"SOFTWARE\Worker test\Deep"
    assert engine("set_value", rf"{key}\one", "first") == 0
    assert engine.request(201, text("second"), text(rf"\{key}\\two"), HKLM) == 0
    assert registry(wine, key) == {"one": "first", "two": "second"}
    assert registry(wine, r"SOFTWARE\Worker test", view=32) is None
    assert engine("set_value", "\\\\", "no name") == INVALID_ARGUMENT

    assert engine("delete_value", rf"{key}\one") == 0
    assert engine("delete_value", rf"{key}\one") == FILE_NOT_FOUND
    assert engine("delete_value", rf"{key}\missing\one") == KEY_NOT_FOUND
    assert engine.request(202, text(key), HKLM, u32(2)) == INVALID_DATA
    assert engine("delete_key", "") == INVALID_ARGUMENT
    assert registry(wine, key) == {"two": "second"}

    assert engine("delete_key", r"SOFTWARE\Worker test") == 0
    assert registry(wine, r"SOFTWARE\Worker test") is None
    for missing in (r"SOFTWARE\Worker test", key):
        assert engine.request(202, text(missing), HKLM, u32(1)) == 0


def test_a_new_file_is_flushed_only_where_it_replaces_one_or_is_to_stand_in_for_one(engine, folder):
    """A file that takes a free name for good costs no flush; one that the engine will put in the place of a file that
    it moves aside is on the disk before it takes its name, as is one that replaces a file itself. A batch of copies
    treats each of its files so."""
    wine = engine.wine
    sources = make(folder / "from", {"a.dll": b"new", "b.dll": b"new"})
    source = sources / "a.dll"
    make(folder / "replaced", {"a.dll": b"old"})
    make(folder / "batch replaced", {"a.dll": b"old"})

    def copies(into, flush):
        return engine.request(209, u64(2), source, sources / "b.dll", into, u32(OVERWRITE), u32(flush))

    with flushed_folders(wine, WORKER) as folders:
        assert engine.request(203, source, folder / "free", u32(OVERWRITE), u32(0)) == 0
        assert engine.request(207, folder / "free" / "note.txt", text("note"), u32(0)) == 0
        assert copies(folder / "batch free", 0) == 0
        assert engine.request(203, source, folder / "replaced", u32(OVERWRITE), u32(0)) == 0
        assert copies(folder / "batch replaced", 0) == 0
        assert engine.request(203, source, folder / "standing in", u32(OVERWRITE), u32(1)) == 0
        assert copies(folder / "batch standing in", 1) == 0
        assert engine.request(207, folder / "journal" / "note.txt", text("note"), u32(1)) == 0
    flushed = ("replaced", "batch replaced", "standing in", "batch standing in", "batch standing in", "journal")
    assert sorted(folders) == sorted((folder / name).resolve() for name in flushed)
    assert files_in(folder / "batch free") == files_in(folder / "batch standing in") == {"a.dll": b"new", "b.dll": b"new"}
    assert engine.request(207, folder / "free" / "other.txt", text("note"), u32(2)) == INVALID_DATA
    assert not (folder / "free" / "other.txt").exists()


def test_each_copy_mode_treats_an_existing_target_in_its_own_way(engine, folder):
    wine = engine.wine
    source = make(folder / "from", {"a.dll": b"new"}) / "a.dll"
    assert wine.builtin("attrib", "+R", wine.name(source)).code == 0
    os.utime(source, (1_000_000_000, 1_000_000_000))
    assert engine("copy", source, source.parent, OVERWRITE) == ALREADY_THERE
    assert engine.request(203, source, folder / "never", u32(3), u32(0)) == INVALID_DATA
    assert engine.request(203, source, folder / "never", u32(OVERWRITE), u32(2)) == INVALID_DATA
    assert not (folder / "never").exists()

    for mode, content in [(FAIL_IF_EXISTS, b"old"), (OVERWRITE, b"new"), (MOVE_ASIDE, b"new")]:
        target = folder / f"mode {mode}" / "made"
        assert engine("copy", source, target, mode) == 0
        assert files_in(target) == {"a.dll": b"new"}
        # The copy keeps the source's attributes and time of last write.
        assert (attributes(wine, target / "a.dll"), (target / "a.dll").stat().st_mtime) == ({"R"}, 1_000_000_000)
        make(target, {"a.dll": b"old"})
        assert failed(engine("copy", source, target, mode)) == (mode == FAIL_IF_EXISTS)
        assert engine("copy", folder / "from" / "missing" / "a.dll", target, mode) == FILE_NOT_FOUND
        assert files_in(target) == {"a.dll": content}


def test_a_target_in_use_is_moved_aside_only_for_a_copy_that_succeeds(engine, folder):
    source = make(folder / "from", {"a.dll": b"new"}) / "a.dll"
    target = make(folder / "to", {"a.dll": b"old"})
    assert engine("hold", target / "a.dll", SHARE_READ_AND_DELETE) == 0
    assert failed(engine("copy", source, target, OVERWRITE))
    assert engine("copy", folder / "a.dll", target, MOVE_ASIDE) == FILE_NOT_FOUND
    assert files_in(target) == {"a.dll": b"old"}

    make(target, {"a.dll.old": b"older"})
    assert engine("copy", source, target, MOVE_ASIDE) == 0
    # Both side files wait for the restart, each under a name of its own.
    [old] = target.glob("a.dll.old.kiv-*")
    [older] = target.glob("a.dll.old.old.kiv-*")
    assert files_in(target) == {"a.dll": b"new", old.name: b"old", older.name: b"older"}


def test_a_batch_of_copies_goes_into_one_folder_in_order_up_to_the_first_failure(wine, engine, folder):
    source = make(folder / "from", {"a.dll": b"a", "b.dll": b"b", "c.dll": b"c"})
    target = make(folder / "to", {"b.dll": b"old"})

    def copies(*paths, into=target, mode=OVERWRITE, flush=0):
        return engine.request(209, u64(len(paths)), *paths, into, u32(mode), u32(flush))

    assert copies(source / "a.dll", source / "missing.dll", source / "b.dll") == FILE_NOT_FOUND
    assert files_in(target) == {"a.dll": b"a", "b.dll": b"old"}
    assert copies(source / "c.dll", text("from\\b.dll")) == INVALID_ARGUMENT
    assert copies(source / "c.dll", into=text("to")) == INVALID_ARGUMENT
    assert copies(source / "c.dll", mode=3) == copies(source / "c.dll", flush=2) == INVALID_DATA
    assert "c.dll" not in files_in(target)
    assert copies(source / "b.dll", source / "c.dll") == 0
    assert files_in(target) == {"a.dll": b"a", "b.dll": b"b", "c.dll": b"c"}
    assert copies() == 0


def attributes(wine, file):
    """The letters of the attributes that attrib shows for a file, among R, H and S."""
    return set(wine.builtin("attrib", wine.name(file)).text.split(wine.name(file))[0]) & set("RHS")


@pytest.mark.parametrize("blocking", ["R", "H", "S", "RHS"])
def test_a_read_only_hidden_or_system_target_keeps_its_attributes_until_it_is_replaced(engine, folder, blocking):
    wine = engine.wine
    source = make(folder / "from", {"a.dll": b"new"}) / "a.dll"
    target = make(folder / "to", {"a.dll": b"old"})
    for letter in blocking:  # Wine's attrib takes one at a time.
        assert wine.builtin("attrib", f"+{letter}", wine.name(target / "a.dll")).code == 0
    assert attributes(wine, target / "a.dll") == set(blocking)

    # A failure for another reason leaves the target as it was.
    assert engine("hold", target / "a.dll", SHARE_READ_AND_DELETE) == 0
    assert failed(engine("copy", source, target, OVERWRITE))
    assert engine("hold", source, SHARE_READ) == 0
    assert attributes(wine, target / "a.dll") == set(blocking)

    # Wine lets root write such a file at the first try.
    assert engine("copy", source, target, OVERWRITE) == 0
    assert files_in(target) == {"a.dll": b"new"}


# How the first try to open the target fails: Wine lets root open a read-only file for writing, a target that another
# holds is in use, and an immutable one is denied as a read-only file is on Windows.
@pytest.mark.parametrize("first_try", ["opens", "held", "denied"])
def test_a_read_only_second_name_of_a_file_elsewhere_is_not_touched(engine, folder, first_try):
    """Another name of a read-only file that the user cannot write: that file keeps all it has, even for a moment."""
    wine = engine.wine
    source = make(folder / "from", {"a.dll": b"new"}) / "a.dll"
    outside = make(folder / "outside", {"a.dll": b"EVIL"}) / "a.dll"
    assert wine.builtin("attrib", "+R", wine.name(outside)).code == 0
    (folder / "to").mkdir()
    os.link(outside, folder / "to" / "a.dll")
    if first_try == "held":
        assert engine("hold", outside, SHARE_READ_AND_DELETE) == 0

    with immutable(outside) if first_try == "denied" else contextlib.nullcontext():
        before = os.stat(outside)
        answer = engine("copy", source, folder / "to", OVERWRITE)
        after = os.stat(outside)
    assert failed(answer) if first_try == "held" else answer == NOT_SUPPORTED
    # Wine keeps the read-only attribute in the file's mode, so changing it even back and forth shows in the time of
    # the last change.
    assert (after.st_mode, after.st_ctime_ns, after.st_nlink) == (before.st_mode, before.st_ctime_ns, 2)
    assert (outside.read_bytes(), attributes(wine, outside)) == (b"EVIL", {"R"})


def test_a_copy_whose_source_fails_halfway_leaves_the_old_target(engine, folder):
    # The kernel gives the size of a page for this file, and less data: the read after the data fails.
    shrinking = Path("/sys/kernel/uevent_seqnum")
    assert shrinking.stat().st_size > len(shrinking.read_bytes())
    target = make(folder / "to", {shrinking.name: b"old"})
    for mode in (OVERWRITE, MOVE_ASIDE):
        assert failed(engine("copy", shrinking, target, mode))
        assert files_in(target) == {shrinking.name: b"old"}


@pytest.mark.parametrize("share", [SHARE_READ, SHARE_READ_AND_WRITE, SHARE_READ_AND_DELETE])
def test_a_target_that_another_process_reads_is_replaced_whole_or_not_at_all(engine, folder, share):
    source = make(folder / "from", {"a.cfg": b"new"}) / "a.cfg"
    target = make(folder / "to", {"a.cfg": b"old"})
    assert engine("hold", target / "a.cfg", share) == 0
    copied = engine("copy", source, target, OVERWRITE)
    written = engine("write", target / "a.cfg", "newer")
    assert engine.ask("read_held") == (0, b"old")
    latest = b"newer" if not failed(written) else b"new" if not failed(copied) else b"old"
    assert files_in(target) == {"a.cfg": latest}


def test_the_target_comes_back_when_the_second_copy_fails_too(engine, folder):
    source = make(folder / "from", {"a.dll": b"new"}) / "a.dll"
    target = make(folder / "to", {"a.dll": b"old"})
    onto_itself = engine.wine.name(target).upper()
    assert engine("copy", target / "a.dll", onto_itself, MOVE_ASIDE) not in (0, ALREADY_THERE)
    assert files_in(target) == {"a.dll": b"old"}

    assert engine("hold", source, SHARE_NOTHING) == 0
    assert failed(engine("copy", source, target, MOVE_ASIDE))
    assert files_in(target) == {"a.dll": b"old"}


def test_text_is_written_as_utf8_and_files_and_trees_are_deleted(engine, folder):
    file = folder / "top" / "made" / "a.txt"
    for content, written in [("a\nb\r\nc\r", b"a\r\nb\r\nc\r"), ("日本", "日本".encode()), ("", b"")]:
        assert engine("write", file, content) == 0
        assert file.read_bytes() == written
    for _ in range(2):
        assert engine("delete", file) == 0
        assert not file.exists()

    file.touch(mode=0o444)
    for _ in range(2):
        assert engine("delete_tree", folder / "top") == 0
        assert not (folder / "top").exists()
    assert engine("delete_tree", file.parent) == engine("delete", file) == 0
    assert engine("delete_at_reboot", file) == engine("delete_tree_at_reboot", file.parent) == FILE_NOT_FOUND


MOVE, FLUSH = 208, 210


def moves(engine, *sources, into):
    return engine.request(MOVE, u64(len(sources)), *sources, into)


def test_moves_rename_the_files_into_the_folder_in_place_of_those_of_their_names(engine, folder):
    source = make(folder / "from", {"a.dll": b"new", "b.dll": b"b", "c.dll": b"c", "d.dll": b"d"})
    other = make(folder / "other", {"e.dll": b"e"})
    target = make(folder / "to", {"a.dll": b"old", "x.dll": b"x"})
    # What is not there, nor its folder, is passed over.
    assert moves(engine, source / "a.dll", source / "gone.dll", folder / "nowhere" / "f.dll", other / "e.dll",
                 source / "b.dll", into=target) == 0
    assert moves(engine, source / "c.dll", into=folder / "made" / "deep") == 0
    moved = {"a.dll": b"new", "b.dll": b"b", "e.dll": b"e", "x.dll": b"x"}
    assert (files_in(target), files_in(folder / "made")) == (moved, {"deep/c.dll": b"c"})
    assert (files_in(source), files_in(other)) == ({"d.dll": b"d"}, {})
    assert moves(engine, folder / "nowhere" / "f.dll", into=folder / "never") == 0
    assert not (folder / "never").exists()
    for bad in ([text("")], [text("from\\d.dll")]):
        assert moves(engine, *bad, into=target) == INVALID_ARGUMENT
    assert moves(engine, source / "d.dll", into=text("")) == INVALID_ARGUMENT
    # One that cannot be moved ends the request, and the worker's log names it.
    make(target, {"d.dll/inside": b"a folder in the way"})
    assert failed(moves(engine, source / "d.dll", source / "none.dll", into=target))
    assert files_in(source) == {"d.dll": b"d"}


def test_a_flush_reaches_each_folder_that_is_there_and_each_key(wine, engine, folder):
    """What was renamed in a folder is on the disk only once the folder itself is flushed. Wine writes no key when
    asked, so that part shows only that a key there, or one missing, is no failure."""
    there = [make(folder / name, {"a.dll": b"a"}) for name in ("one", "two")]
    with flushed_paths(wine, WORKER) as flushed:
        assert engine.request(FLUSH, u64(3), there[0], folder / "missing", there[1], u64(2),
                              text(r"SOFTWARE\KIV\Setup"), text(r"SOFTWARE\KIV\Missing")) == 0
    assert flushed == [path.resolve() for path in there]
    assert engine.request(FLUSH, u64(1), text("relative"), u64(0)) == INVALID_ARGUMENT


def test_a_read_only_file_is_replaced_by_a_move_and_deleted_as_any_other(engine, folder):
    """A copy of a read-only file is read-only itself. The file that moves keeps its own attributes. Wine, unlike
    Windows, renames onto a read-only file anyway: the system tests show that the worker's rename clears the attribute
    where the rename is refused."""
    wine = engine.wine
    source = make(folder / "from", {"a.dll": b"new", "b.dll": b"b"})
    target = make(folder / "to", {"a.dll": b"old", "b.dll": b"old b", "gone.dll": b"gone"})
    for file in (source / "b.dll", target / "a.dll", target / "b.dll", target / "gone.dll"):
        assert wine.builtin("attrib", "+R", wine.name(file)).code == 0
    assert moves(engine, source / "a.dll", source / "b.dll", into=target) == 0
    assert engine("delete", target / "gone.dll") == 0
    assert files_in(target) == {"a.dll": b"new", "b.dll": b"b"}
    assert (attributes(wine, target / "a.dll"), attributes(wine, target / "b.dll")) == (set(), {"R"})


def test_a_run_of_copies_writes_into_the_folder_that_was_checked_until_something_is_deleted(engine, folder):
    source = make(folder / "from", {"a.dll": b"a", "b.dll": b"b", "c.dll": b"c"})
    target, moved = folder / "to", folder / "moved"
    precious = make(folder / "precious", {"about.txt": b"EVIL"})
    assert engine("copy", source / "a.dll", target, OVERWRITE) == 0
    # The next copy goes into the folder that was opened, wherever its path leads now: it is renamed into place through
    # that folder's handle, not by its path, so nothing goes through the link.
    target.rename(moved)
    target.symlink_to(precious)
    assert engine("copy", source / "b.dll", target, OVERWRITE) == 0
    assert files_in(moved) == {"a.dll": b"a", "b.dll": b"b"}
    assert files_in(precious) == {"about.txt": b"EVIL"}
    # A delete lets go of it: the path is checked anew.
    assert engine("delete", folder / "from" / "missing") == 0
    assert engine("copy", source / "c.dll", target, OVERWRITE) == NOT_SUPPORTED
    assert files_in(precious) == {"about.txt": b"EVIL"}

    target.unlink()
    for tree in (target, target / "deeper"):
        assert engine("copy", source / "a.dll", tree, OVERWRITE) == 0
        assert engine("delete_tree", target) == 0
        assert not target.exists()
        assert engine("copy", source / "b.dll", tree, OVERWRITE) == 0
        assert files_in(target) == {str(tree.relative_to(target) / "b.dll"): b"b"}
        assert engine("delete_tree", target) == 0


def test_what_was_left_for_the_restart_goes_then_and_no_target_of_a_link(fresh_wine, build):
    top = make(fresh_wine.drive_c / "top", {
        "single": b"", "tree/a": b"", "tree/deep/er/b": b"", "precious/kept": b"kept",
        "from/a.dll": b"new", "to/a.dll": b"old", "to/a.dll.old": b"older"})
    (top / "tree/deep/empty").mkdir()
    (top / "holder").mkdir()
    (top / "holder/link").symlink_to(top / "precious")
    (top / "link").symlink_to(top / "precious")

    with EngineSide(fresh_wine, build, fresh_wine.drive_c / "engine") as engine:
        engine.start_worker()
        assert engine("delete_at_reboot", top / "single") == 0
        for name in ("tree", "holder"):
            assert engine("delete_tree_at_reboot", top / name) == 0
        # Windows deletes by name at the restart, and might follow a link then: the tree may not be one, and a link in
        # it stays, and so does the folder that holds it.
        assert engine("delete_tree_at_reboot", top / "link") == NOT_SUPPORTED
        assert engine("hold", top / "to/a.dll", SHARE_READ_AND_DELETE) == 0
        assert engine("copy", top / "from/a.dll", top / "to", MOVE_ASIDE) == 0
    # Only the file left by its own name keeps it; the tree and the side files went to names of their own, so that
    # what a later run makes at the old names stays.
    [tree] = top.glob("tree.kiv-*")
    assert (top / "single").exists() and files_in(tree) == {"a": b"", "deep/er/b": b""}
    assert set(files_in(top / "to")) == {"a.dll"} | {path.name for path in (top / "to").glob("a.dll.old*.kiv-*")}
    make(top, {"tree/a": b"later", "to/a.dll.old": b"later"})

    fresh_wine.reboot()
    assert not (top / "single").exists() and not tree.exists()
    assert files_in(top / "tree") == {"a": b"later"}
    assert files_in(top / "to") == {"a.dll": b"new", "a.dll.old": b"later"}
    assert files_in(top / "precious") == {"kept": b"kept"}
    assert (top / "holder/link").is_symlink() and (top / "link").is_symlink()


def test_bad_requests_are_answered_with_errors_and_change_nothing(wine, engine, folder):
    victim = make(folder, {"victim/file": b"kept"}) / "victim"
    name, file = text(wine.name(victim)), text(wine.name(victim / "file"))
    requests = {
        201: text("value") + text(r"SOFTWARE\Cut\name") + HKLM,
        202: text(r"SOFTWARE\Cut") + HKLM + u32(1),
        203: file + text(wine.name(victim / "copy")) + u32(1) + u32(0),
        204: b"\0" + file,
        205: name,
        206: name,
        207: file + text("other") + u32(0),
        209: u64(1) + file + text(wine.name(victim / "copy")) + u32(1) + u32(0),
        300: text("") + u32(1) + u64(1) + name,
        301: b"\0" + u32(0) + u32(1),
        302: u32(1) + file,
        401: text("{}") + u32(0),
    }
    for code, payload in requests.items():
        for length in (0, 7, len(payload) // 2, len(payload) - 1):
            assert engine.request(code, payload[:length]) == END_OF_DATA, (code, length)
    for number, result in [(2**31, END_OF_DATA), (2**32 - 1, END_OF_DATA), (2**32, INVALID_DATA), (2**64 - 1, INVALID_DATA)]:
        assert engine.request(206, u64(number), name[8:]) == result
        assert engine.request(300, text(""), u32(1), u64(number), name) == result
    for unknown in (0, 101, 999):
        assert engine.send("worker", unknown, name) == (0, b"")

    assert engine.stop_worker() == 0
    assert files_in(victim) == {"file": b"kept"}
    assert registry(wine, r"SOFTWARE\Cut") is None


def test_what_is_missing_is_for_the_engine_to_judge_and_no_error_of_the_worker(wine, build, engine, folder):
    def errors():
        return re.findall(r" ERROR .*", worker_log(wine, build))

    before = errors()
    assert engine("copy", folder / "missing" / "a.dll", folder / "to", OVERWRITE) == FILE_NOT_FOUND
    assert engine("copy", folder / "a.dll", folder / "to", OVERWRITE) == FILE_NOT_FOUND
    assert engine("delete_value", r"SOFTWARE\Worker test\missing\one") == KEY_NOT_FOUND
    # Requests are served in turn, so once this one's line is there, those before it have theirs.
    assert engine.request(202, text(r"SOFTWARE\Worker test"), HKLM, u32(2)) == INVALID_DATA
    wait_until(lambda: len(errors()) > len(before), "the worker to log the refused request")
    [refused] = errors()[len(before):]
    assert f"{INVALID_DATA:#010x}" in refused


@pytest.mark.parametrize("selection, expected", [(1, {"a.log", "b.log", "setup_worker.log"}), (2, {"product.log"})])
def test_the_selected_logs_are_packed_under_their_paths(wine, engine, folder, selection, expected):
    local, = wine.drive_c.glob("users/*/AppData/Local/KivSetupLog/..")
    make(wine.drive_c / "ProgramData/KivSetupLog", {"a.log": b"a", "below/b.log": b"b"})
    make(local, {"Kiv2014/log/product.log": b"p"})

    assert engine.request(302, u32(selection), folder / "logs.cab") == 0
    subprocess.run(["cabextract", "-q", "-d", folder / "out", folder / "logs.cab"], check=True)
    packed = files_in(folder / "out")
    assert {os.path.basename(name) for name in packed} & {"a.log", "b.log", "setup_worker.log", "product.log"} == expected
    assert packed.get("C/ProgramData/KivSetupLog/below/b.log") == (b"b" if selection == 1 else None)
    assert failed(engine.request(302, u32(selection), folder / "missing" / "logs.cab"))


def test_the_engine_merges_new_steps_with_those_that_the_worker_stored(wine, engine):
    def stored():
        values = registry(wine, r"SOFTWARE\KIV\Storage\setup")
        steps = json.loads(values["post_install_steps"])["post_install_steps"]
        return [(step["package_id"], step["url"], step["state"]) for step in steps], int(values["effective_now"], 16)

    assert engine.number("add_steps", 0, "A", "first", "A", "twin")
    assert stored() == ([("A", "first", 0)], 1)

    running = dict(context="", download_id="", package_id="B", params="", state=2, url="kept")
    assert engine.request(401, text(json.dumps({"data_version": 1, "post_install_steps": [running]})), u32(0)) == 0
    assert not engine.number("add_steps", 0, "B", "other")
    assert engine.number("add_steps", 1, "b", "new", "B", "other")
    assert stored() == ([("B", "kept", 2), ("b", "new", 0)], 0)

    assert engine.request(401, text("damaged"), u32(0)) == 0
    assert engine("add_steps", 0, "C", "") == INVALID_DATA


def test_a_root_that_is_no_predefined_key_is_refused_before_anything_is_opened(wine, engine):
    # Small numbers are the handles of keys that the worker may hold open.
    answers = {}
    for root in [0, *range(4, 0x800, 4), 0x80000007, 0x7FFFFFFF, 0xFFFFFFFF]:
        answers[root] = {engine.request(201, text("value"), text(r"Worker roots\name"), u32(root))}
        answers[root] |= {engine.request(202, text(r"Worker roots\name"), u32(root), u32(item)) for item in (0, 1)}
    assert {hex(root): sorted(map(hex, codes)) for root, codes in answers.items() if codes != {INVALID_DATA}} == {}
    assert registry(wine, r"SOFTWARE\Worker roots") is None
    assert engine.request(201, text("kept"), text(r"Software\Worker roots\name"), u32(0x80000001)) == 0
    assert wine.builtin("reg", "query", r"HKCU\Software\Worker roots").code == 0


def test_an_empty_path_is_no_success(engine, folder):
    kept = make(folder / "kept", {"kept": b"kept"})
    source = kept / "kept"
    for code, payload in [(204, b"\0" + text("")), (204, b"\1" + text("")), (205, text("")), (206, text("")),
                          (203, text("") + text(engine.wine.name(folder)) + u32(OVERWRITE) + u32(0)),
                          (203, text(engine.wine.name(source)) + text("") + u32(OVERWRITE) + u32(0)),
                          (207, text("") + text("content") + u32(0))]:
        assert engine.request(code, payload) == INVALID_ARGUMENT, (code, payload)
    assert files_in(kept) == {"kept": b"kept"}


def test_only_whole_paths_are_taken(wine, build, folder):
    """A path that depends on the current folder, or that climbs out of the one that it names, changes nothing."""
    current = make(folder / "current", {"kept": b"kept", "x/kept": b"kept", "sub/kept": b"kept", "from/a.dll": b"a"})
    kept = files_in(current)
    source, whole = text(wine.name(current / "from" / "a.dll")), wine.name(current)
    folders = [".", "x\\..", "sub\\..", "C:", "C:sub", "\\\\.\\C:", rf"{whole}\x\..", rf"{whole}\x\.\..\sub",
               rf"\\?\{whole}\sub\..", rf"{whole}\sub\.. "]
    with EngineSide(wine, build, folder / "engine", current=current) as engine:
        engine.start_worker()
        for path in folders:
            def inside(name, path=path):
                return text(path + ("" if path.endswith(":") else "\\") + name)
            requests = {
                203: [source + text(path) + u32(OVERWRITE) + u32(0),
                      inside(r"from\a.dll") + text(whole) + u32(OVERWRITE) + u32(0)],
                204: [b"\0" + inside("kept"), b"\1" + inside("kept")],
                205: [text(path)],
                206: [text(path)],
                207: [inside("written.txt") + text("content") + u32(0)],
                300: [inside(WORKER) + u32(1) + u64(0), text("") + u32(1) + u64(1) + text(path)],
                302: [u32(1) + inside("logs.cab")],
            }
            for code, payloads in requests.items():
                for payload in payloads:
                    assert engine.request(code, payload) == INVALID_ARGUMENT, (code, path, payload)
        assert engine.stop_worker() == 0
    assert files_in(current) == kept


def test_a_root_that_a_link_on_the_way_leads_to_is_neither_emptied_nor_left_for_the_restart(wine, idle_engine, folder):
    """No spelling tells that R:\\sub\\up\\NAME is the root of drive R:, only the folder once it is open."""
    volume = make(folder / "volume", {"file": b"precious", "sub/kept": b"kept"})
    (volume / "sub" / "up").symlink_to(folder)
    # A process learns the drives as it starts.
    (wine.root / "dosdevices" / "r:").symlink_to(volume)
    engine = idle_engine
    try:
        engine.start_worker()
        for code in (205, 206):
            assert engine.request(code, text(rf"R:\sub\up\{volume.name}")) == INVALID_ARGUMENT, code
        pending = wine.builtin("reg", "query", r"HKLM\System\CurrentControlSet\Control\Session Manager", "/v",
                               "PendingFileRenameOperations")
        assert "volume" not in pending.text
        assert files_in(volume) == {"file": b"precious", "sub/kept": b"kept"}
    finally:
        (wine.root / "dosdevices" / "r:").unlink()


@pytest.fixture
def planted(wine):
    """Folders below the worker's temporary folder, below the common application data, and elsewhere."""
    temp = wine.path(wine.builtin("cmd", "/c", "echo %TEMP%").check().text.strip())
    made = [Path(tempfile.mkdtemp(prefix="KivSetup_", dir=parent))
            for parent in (temp, wine.drive_c / "ProgramData", wine.drive_c)]
    yield dict(zip(("temp", "data", "other"), made))
    for top in made:
        shutil.rmtree(top)


# Where a link stands, below one of those folders, and the folder that the worker is asked to write into.
LINKED = [("temp", "install/runtime", "install/runtime"), ("temp", "install", "install/runtime"),
          ("data", "Setup", "Setup"), ("data", "Setup", "Setup/runtime"), ("other", "base/runtime", "base/runtime")]


@pytest.mark.parametrize("top, link, written", LINKED)
def test_no_file_is_written_through_a_link_to_a_folder(engine, folder, planted, top, link, written):
    source = make(folder / "from", {"about.txt": b"new"}) / "about.txt"
    precious = make(folder / "precious", {"about.txt": b"EVIL"})
    (planted[top] / link).parent.mkdir(parents=True, exist_ok=True)
    (planted[top] / link).symlink_to(precious)

    target = planted[top] / written
    for mode in (FAIL_IF_EXISTS, OVERWRITE, MOVE_ASIDE):
        assert engine("copy", source, target, mode) == NOT_SUPPORTED, mode
    assert engine("write", target / "package_bck.cfg", "{}") == NOT_SUPPORTED
    assert engine.request(302, u32(1), planted[top] / link / "logs.cab") == NOT_SUPPORTED
    assert files_in(precious) == {"about.txt": b"EVIL"}


def test_a_staging_folder_that_the_worker_copied_into_can_be_deleted_by_the_engine(wine, engine, folder, planted):
    source = make(folder / "from", {"a.dll": b"a"}) / "a.dll"
    staged = planted["temp"] / "install" / "runtime"
    assert engine("copy", source, staged, OVERWRITE) == 0
    wine.builtin("cmd", "/c", "rmdir", "/s", "/q", wine.name(planted["temp"] / "install")).check()
    assert not (planted["temp"] / "install").exists()


@pytest.fixture
def install_base(wine, planted, request):
    """The install base folder, as the installed setup records it, or with the parameter "copy_base_path" as an install
    hands it to the worker before it has registered the setup."""
    base = planted["other"] / "base"
    values = record_install_base(wine, base, getattr(request, "param", "install_base_path"))
    yield base
    for value in values:
        wine.builtin("reg", "delete", SETUP_KEY, "/v", value, "/f", "/reg:64").check()


def record_install_base(wine, base, name="install_base_path"):
    """Writes the install base under `name`, with what makes it an installed setup's where that is "install_base_path":
    only a whole registration is. Answers the names written."""
    values = {name: wine.name(base)}
    if name == "install_base_path":
        values |= {"Setup_exe_path": wine.name(base / "Setup" / "kivsetupx.exe"), "Version": str(1 << 48 | 1)}
    for value, text in values.items():
        wine.builtin("reg", "add", SETUP_KEY, "/v", value, "/d", text, "/f", "/reg:64").check()
    return values


@pytest.mark.parametrize("written", ["runtime/bin", "runtime/bin/deep"])
@pytest.mark.parametrize("install_base", ["install_base_path", "copy_base_path"], indirect=True)
def test_no_folder_below_the_install_base_folder_is_reached_through_a_link(engine, folder, install_base, written):
    source = make(folder / "from", {"about.txt": b"new"}) / "about.txt"
    precious = make(folder / "precious", {"about.txt": b"EVIL"})
    install_base.mkdir()
    (install_base / "runtime").symlink_to(precious)
    for mode in (FAIL_IF_EXISTS, OVERWRITE, MOVE_ASIDE):
        assert engine("copy", source, install_base / written, mode) == NOT_SUPPORTED, mode
    assert engine("write", install_base / written / "package_bck.cfg", "{}") == NOT_SUPPORTED
    assert files_in(precious) == {"about.txt": b"EVIL"}

    # The base folder itself may be a link only where the Administrators, SYSTEM or TrustedInstaller own it, which Wine
    # does not show: every link here is the user's.
    (install_base / "runtime").unlink()
    install_base.rmdir()
    install_base.symlink_to(precious)
    assert engine("copy", source, install_base / written, OVERWRITE) == NOT_SUPPORTED
    assert engine("write", install_base / written / "package_bck.cfg", "{}") == NOT_SUPPORTED
    assert files_in(precious) == {"about.txt": b"EVIL"}


def test_no_file_is_moved_through_a_link_below_the_install_base_folder(engine, folder, install_base):
    precious = make(folder / "precious", {"about.txt": b"EVIL"})
    source = make(folder / "from", {"about.txt": b"new"})
    install_base.mkdir()
    (install_base / "runtime").symlink_to(precious)
    assert moves(engine, source / "about.txt", into=install_base / "runtime") == NOT_SUPPORTED
    assert moves(engine, install_base / "runtime" / "about.txt", into=source) == NOT_SUPPORTED
    assert files_in(precious) == {"about.txt": b"EVIL"}
    assert files_in(source) == {"about.txt": b"new"}


@pytest.mark.parametrize("install_base", ["install_base_path", "copy_base_path"], indirect=True)
@pytest.mark.parametrize("link", ["runtime", "runtime/bin"])
def test_nothing_is_deleted_through_a_link_on_the_way_below_the_install_base_folder(engine, folder, install_base,
                                                                                    link):
    precious = make(folder / "precious", {"bin/about.txt": b"EVIL", "bin/deep/about.txt": b"EVIL"})
    install_base.mkdir()
    (install_base / link).parent.mkdir(parents=True, exist_ok=True)
    (install_base / link).symlink_to(precious / link.removeprefix("runtime").lstrip("/"))
    assert engine("delete", install_base / "runtime/bin/about.txt") == NOT_SUPPORTED
    assert engine("delete_tree", install_base / "runtime/bin/deep") == NOT_SUPPORTED
    assert files_in(precious) == {"bin/about.txt": b"EVIL", "bin/deep/about.txt": b"EVIL"}


@pytest.mark.parametrize("recorded", [True, False], ids=["below the install base", "where no base is recorded"])
def test_what_lies_below_a_file_on_the_way_is_already_gone(engine, request, folder, recorded):
    # Without a base the walk starts at the folder above the file's own, which is then the file itself.
    top = request.getfixturevalue("install_base") if recorded else folder / "unrecorded"
    make(top, {"runtime": b"a file where a folder was"})
    assert engine("delete", top / "runtime/bin/about.txt") == 0
    assert engine("delete", top / "runtime/bin/deep/about.txt") == 0
    assert engine("delete_tree", top / "runtime/bin") == 0
    assert files_in(top) == {"runtime": b"a file where a folder was"}


def test_no_link_of_a_user_on_the_way_to_a_folder_elsewhere_is_followed_and_no_file_can_be_one(engine, folder,
                                                                                              planted):
    source = make(folder / "from", {"about.txt": b"new"}) / "about.txt"
    chosen = folder / "chosen"
    chosen.mkdir()
    (planted["other"] / "base").symlink_to(chosen)
    for target in ("runtime", "runtime/deep"):
        assert engine("copy", source, planted["other"] / "base" / target, OVERWRITE) == NOT_SUPPORTED
    assert engine("delete", planted["other"] / "base" / "runtime" / "about.txt") == NOT_SUPPORTED
    assert engine("delete_at_reboot", planted["other"] / "base" / "runtime" / "about.txt") == NOT_SUPPORTED
    # Nor on the way to a source.
    (chosen / "about.txt").write_bytes(b"secret")
    assert engine("copy", planted["other"] / "base" / "about.txt", folder / "to", OVERWRITE) == NOT_SUPPORTED
    assert files_in(chosen) == {"about.txt": b"secret"}
    assert not (folder / "to" / "about.txt").exists()

    precious = make(folder / "precious", {"about.txt": b"EVIL"})
    for top in planted.values():
        (top / "own" / "about.txt").mkdir(parents=True)
        (top / "own" / "about.txt").rmdir()
        (top / "own" / "about.txt").symlink_to(precious)
        assert engine("copy", source, top / "own", OVERWRITE) == NOT_SUPPORTED
        assert engine("write", top / "own" / "about.txt", "{}") == NOT_SUPPORTED
        assert engine.request(302, u32(1), top / "own" / "about.txt") == NOT_SUPPORTED
        (top / "own" / "about.txt").unlink()
        # A second name of a file elsewhere: Wine shows the count of a file's names.
        os.link(precious / "about.txt", top / "own" / "about.txt")
        for mode in (OVERWRITE, MOVE_ASIDE):
            assert engine("copy", source, top / "own", mode) == NOT_SUPPORTED
        assert engine("write", top / "own" / "about.txt", "{}") == NOT_SUPPORTED
        assert engine.request(302, u32(1), top / "own" / "about.txt") == NOT_SUPPORTED
        (top / "own" / "about.txt").unlink()
    assert files_in(precious) == {"about.txt": b"EVIL"}


NOT_OWNER = 0xE0010010
ANOTHER_USER = 4242  # Wine reads a folder of another host user as owned by S-1-5-7.


@pytest.fixture
def kiv(wine):
    r"""C:\ProgramData\Kiv, made anew by the test: the user's own, as Wine shows what this prefix makes."""
    top = wine.drive_c / "ProgramData/Kiv"
    shutil.rmtree(top, ignore_errors=True)
    (top / "Setup").mkdir(parents=True)
    yield top
    for made in top.parent.glob("Kiv*"):
        shutil.rmtree(made, ignore_errors=True)


@pytest.mark.parametrize("made", ["Kiv", "Kiv/Setup"])
def test_a_shared_data_folder_that_another_user_made_is_moved_aside_before_the_write(engine, folder, kiv, made):
    source = make(folder / "from", {"tool.dll": b"ours"}) / "tool.dll"
    planted = make(kiv / "Setup", {"package_bck.cfg": b"planted", "tool/tool.dll": b"planted"})
    os.chown(kiv.parent / made, ANOTHER_USER, ANOTHER_USER)
    assert engine("write", kiv / "Setup/package_bck.cfg", "{}") == 0
    assert engine("copy", source, kiv / "Setup/tool", OVERWRITE) == 0
    assert files_in(kiv / "Setup") == {"package_bck.cfg": b"{}", "tool/tool.dll": b"ours"}
    (aside,) = (kiv.parent / made).parent.glob(f"{Path(made).name}.moved-*")
    assert files_in(aside) == {str((planted / name).relative_to(kiv.parent / made)): b"planted"
                               for name in ("package_bck.cfg", "tool/tool.dll")}


def test_a_shared_data_folder_that_everyone_may_change_is_made_anew_before_the_write(engine, folder, kiv):
    source = make(folder / "from", {"tool.dll": b"ours"}) / "tool.dll"
    for path in (kiv, kiv / "Setup"):
        path.chmod(0o777)  # Wine grants Everyone the right to write.
    assert engine("write", kiv / "Setup/package_bck.cfg", "{}") == 0
    assert engine("copy", source, kiv / "Setup/tool/deeper", OVERWRITE) == 0
    assert files_in(kiv) == {"Setup/package_bck.cfg": b"{}", "Setup/tool/deeper/tool.dll": b"ours"}
    # Wine keeps a granted right as the mode's bits: Users, the group here, may read and traverse, others nothing.
    for path in (kiv, kiv / "Setup", kiv / "Setup/tool", kiv / "Setup/tool/deeper"):
        assert path.stat().st_mode & 0o7 == 0, path


# What holds every run back is for an administrator to find: the refusal names it and its owner in the worker's log,
# on the line of the code that the engine gets.
@pytest.mark.parametrize("request_kind", ["copy", "write"])
def test_a_shared_data_folder_that_cannot_be_moved_aside_is_named_with_its_owner(wine, build, engine, folder, kiv,
                                                                                  request_kind):
    source = make(folder / "from", {"tool.dll": b"ours"}) / "tool.dll"
    os.chown(kiv / "Setup", ANOTHER_USER, ANOTHER_USER)
    with immutable(kiv / "Setup"):
        if request_kind == "copy":
            assert engine("copy", source, kiv / "Setup/tool", OVERWRITE) == NOT_SUPPORTED
        else:
            assert engine("write", kiv / "Setup/package_bck.cfg", "{}") == NOT_SUPPORTED
    assert not list(kiv.glob("Setup.moved-*")) and os.listdir(kiv / "Setup") == []
    refused = [line for line in worker_log(wine, build).splitlines()
               if " ERROR " in line and f"{NOT_SUPPORTED:#010x}" in line]
    assert any(r"C:\ProgramData\Kiv\Setup" in line and "S-1-5-7" in line for line in refused), refused


# Where a folder on the way to the install base is another user's, or one that everyone may change, and how.
THEIRS = [("above the base", ".", "owner"), ("above the base", ".", "mode"), ("the base", "base", "owner"),
          ("below the base", "base/runtime", "owner"), ("below the base", "base/runtime", "mode")]


@pytest.mark.parametrize("install_base", ["install_base_path", "copy_base_path"], indirect=True)
@pytest.mark.parametrize("where, theirs, how", THEIRS, ids=[f"{where}-{how}" for where, _, how in THEIRS])
def test_nothing_is_written_into_the_install_base_where_another_user_may_change_its_way(engine, folder, install_base,
                                                                                         where, theirs, how):
    source = make(folder / "from", {"about.txt": b"new"})
    (install_base / "runtime").mkdir(parents=True)
    changeable = install_base.parent / theirs
    if how == "owner":
        os.chown(changeable, ANOTHER_USER, ANOTHER_USER)
    else:
        changeable.chmod(0o777)  # Wine grants Everyone the right to write.
    target = install_base / "runtime" / "bin"
    for mode in (FAIL_IF_EXISTS, OVERWRITE, MOVE_ASIDE):
        assert engine("copy", source / "about.txt", target, mode) == NOT_SUPPORTED, mode
    assert engine("write", target / "package_bck.cfg", "{}") == NOT_SUPPORTED
    assert engine("write", install_base / "runtime" / "package_bck.cfg", "{}") == NOT_SUPPORTED
    assert moves(engine, source / "about.txt", into=target) == NOT_SUPPORTED
    assert sorted(path.relative_to(install_base) for path in install_base.rglob("*")) == [Path("runtime")]
    assert files_in(source) == {"about.txt": b"new"}


def test_a_file_that_another_user_made_below_the_install_base_is_not_moved(engine, folder, install_base):
    """Not out of a folder of theirs nor out of the setup's own: moved into the setup's folder it would stay theirs to
    change."""
    ours = make(install_base / "Setup", {"kivsetupx.exe": b"ours"})
    beside = make(install_base / "Setup.new", {"kivsetupx.exe": b"theirs", "ours.dll": b"ours"})
    theirs = make(install_base / "Setup.previous", {"kivsetupx.exe": b"theirs"})
    for path in (beside / "kivsetupx.exe", theirs, theirs / "kivsetupx.exe"):
        os.chown(path, ANOTHER_USER, ANOTHER_USER)
    for source in (beside, theirs):
        assert moves(engine, source / "kivsetupx.exe", into=ours) == NOT_OWNER, source
    assert moves(engine, beside / "ours.dll", into=ours) == 0
    assert files_in(ours) == {"kivsetupx.exe": b"ours", "ours.dll": b"ours"}
    assert (files_in(beside), files_in(theirs)) == ({"kivsetupx.exe": b"theirs"}, {"kivsetupx.exe": b"theirs"})


@pytest.mark.parametrize("install_base", ["copy_base_path"], indirect=True)
def test_an_install_base_that_the_worker_makes_is_made_protected(engine, folder, install_base):
    source = make(folder / "from", {"about.txt": b"new"}) / "about.txt"
    install_base.parent.rmdir()  # The folder above is missing too, and is made on the way.
    assert engine("copy", source, install_base / "runtime", OVERWRITE) == 0
    assert files_in(install_base) == {"runtime/about.txt": b"new"}
    # Wine keeps a granted right as the mode's bits: Users, the group here, may read and traverse, others nothing.
    for made in (install_base.parent, install_base):
        assert made.stat().st_mode & 0o7 == 0, made
    # It stays the worker's own: the next copy into it is not refused.
    assert engine("write", install_base / "runtime" / "package_bck.cfg", "{}") == 0
