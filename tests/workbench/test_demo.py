"""./dev demo: it stops at a failure and shows why, and it keeps its prefix for the installed setup to run again."""

import contextlib
import fcntl
import json
import re
import shutil
import subprocess
import sys

import pytest

from tests.support import hosts
from tests.support.setup.package import SamplePackage
from tests.support.setup.release import HOSTS, Release
from tools.setup_package import SETUP, SetupPackage
from tools.demo import forget
from tools.wine.prefix import KEEP, windows_path
from tools.workbench.shell import CHECKOUT

TAG = "demo-tests"


@pytest.fixture
def quiet_hosts(build):
    """No other test serves the update hosts meanwhile."""
    with contextlib.ExitStack() as turns:
        for host in HOSTS:
            turns.enter_context(hosts.turn_at(build, host))
        yield


@pytest.fixture
def folder(tmp_path):
    yield tmp_path / "demo"
    forget(tmp_path / "demo/prefix")


def demo(build, folder, *options):
    return subprocess.run([sys.executable, "-m", "tools.demo", "--folder", folder, *options], cwd=CHECKOUT,
                          env={"KIV_BUILD": str(build.folder), "PATH": "/usr/bin:/bin"}, capture_output=True,
                          text=True)


def test_a_setup_that_fails_shows_its_box_and_log_and_keeps_the_prefix(build, tmp_path, folder, quiet_hosts):
    package = shutil.copytree(build.folder / "sample", tmp_path / "online")
    params = json.loads((package / "products.cfg").read_text())
    params["params"] = [param for param in params["params"] if "mode" not in param]
    (package / "products.cfg").write_text(json.dumps(params))

    done = demo(build, folder, "--package", package)
    assert done.returncode == 1
    assert 'The setup showed the box "Installation failed. (0xE0060007)"' in done.stderr
    assert "The setup ended with the exit code 0xE0060007" in done.stderr
    assert (folder / "exit_code").read_text() == "0xE0060007\n"
    assert "The failures in setup.log, which python3 -m tools.logs " in done.stderr
    assert " ERROR " in done.stdout and "ERRORCODE:0xe0060007" in done.stdout and "setup.ctf" in done.stdout
    assert "Traceback" not in done.stderr
    kept = (folder / "prefix").resolve()
    assert f"The prefix is kept in {folder / 'prefix'} ({kept})" in done.stderr
    assert (kept / KEEP).exists() and list(kept.glob("prefix/drive_c/users/*/AppData/Local/KivSetupLog/setup.log"))


def test_an_online_package_whose_setup_starts_a_newer_one_shows_that_ones_page(build, tmp_path, folder, quiet_hosts):
    package = shutil.copytree(build.folder / "sample", tmp_path / "online")
    params = json.loads((package / "products.cfg").read_text())
    params["params"] = [param for param in params["params"] if "mode" not in param] + [{"fmw.pkg": TAG}]
    (package / "products.cfg").write_text(json.dumps(params))
    release = Release(build, tmp_path, TAG)
    bootstrap = release.renew_code("setpx")
    with release.served(HOSTS):
        done = demo(build, folder, "--package", package, "--keep")
    assert done.returncode == 0, done.stderr
    assert f'== done, "All done": {folder / "3-done.png"}\n' in done.stderr
    assert "== notes 1.0 is installed" in done.stderr
    setup = (folder / "prefix").resolve() / "prefix" / "drive_c" / "Program Files (x86)" / "KIV" / "Setup"
    assert (setup / "kivsetupx.exe").read_bytes() == bootstrap


@pytest.mark.parametrize("options", [["--keep"], ["--installed", "/update"]], ids=["install", "installed"])
def test_a_second_demo_on_one_folder_is_refused_in_one_line(build, folder, options):
    """It would replace the kept prefix of the first, or run a setup in it beside that one's."""
    folder.mkdir()
    with open(folder / ".demo.lock", "w") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        done = demo(build, folder, *options)
    assert (done.returncode, done.stdout) == (1, "")
    assert done.stderr == (f"Another demo runs with the folder {folder}: wait for its end, or give this one another "
                           f"--folder.\n")
    assert not (folder / "prefix").exists()


def test_the_demo_waits_for_a_product_that_runs_long_and_shows_that_it_does(build, tmp_path, folder):
    """Longer than the demo waits while the setup's log stays as it is: the setup logs once a minute that the product
    still runs."""
    package = SamplePackage(build, tmp_path / "package", hosted=False)
    proceed = tmp_path / "proceed"
    package.add_scripted("scripted", await_file=windows_path(proceed))
    package.offer("runtime", "scripted")
    patient = ("import sys, tools.demo as demo; demo.PATIENCE = 70; "
               f"sys.argv[1:] = ['--folder', {str(folder)!r}, '--package', {str(package.folder)!r}]; sys.exit(demo.main())")
    with subprocess.Popen([sys.executable, "-c", patient], cwd=CHECKOUT, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          env={"KIV_BUILD": str(build.folder), "PATH": "/usr/bin:/bin"}, text=True) as running:
        said = []
        for line in running.stderr:
            said.append(line)
            if sum("== The setup works: " in line and "still running" in line and "scripted" in line
                   for line in said) == 2:
                break
        proceed.touch()
        said += running.stderr.readlines()
        assert running.wait() == 0, "".join(said)
    assert (folder / "exit_code").read_text() == "0x00000000\n"
    assert any(line.startswith("== scripted ") and " is installed" in line for line in said), "".join(said)


def test_a_kept_prefix_that_is_gone_is_named(build, tmp_path, folder):
    """The cache that holds the prefixes may be deleted at any time."""
    folder.mkdir()
    (folder / "prefix").symlink_to(tmp_path / "gone")
    # An earlier run's code, which a script would take for this one's.
    (folder / "exit_code").write_text("0x00000000\n")
    done = demo(build, folder, "--installed", "/update")
    assert (done.returncode, done.stdout) == (1, "")
    assert done.stderr == f"The kept prefix {tmp_path / 'gone'} is gone: run ./dev demo --keep again.\n"
    assert not (folder / "exit_code").exists()


@pytest.mark.parametrize("options, refusal", [
    (["--locale", "ja-JP"], "--locale ja-JP is no locale"),
    (["--package", "nowhere"], "--package nowhere is no package"),
    (["/update"], "/update: the setup's options go with --installed"),
])
def test_a_wrong_option_is_refused_in_one_line(build, folder, options, refusal):
    done = demo(build, folder, *options)
    assert done.returncode == 2 and done.stderr.startswith("./dev demo: ") and refusal in done.stderr
    assert done.stderr.count("\n") == 1, done.stderr


def test_the_demo_takes_its_own_options_after_the_setups(build, tmp_path, folder):
    (tmp_path / "elsewhere").mkdir()
    (tmp_path / "elsewhere/prefix").symlink_to(tmp_path / "gone")
    done = subprocess.run([sys.executable, "-m", "tools.demo", "--installed", "/update", "--folder",
                           tmp_path / "elsewhere"], cwd=CHECKOUT, capture_output=True, text=True,
                          env={"KIV_BUILD": str(build.folder), "PATH": "/usr/bin:/bin"})
    assert (done.returncode, done.stderr) == (1, f"The kept prefix {tmp_path / 'gone'} is gone: run ./dev demo --keep "
                                                 f"again.\n")


@pytest.mark.parametrize("script, code, named", [
    ({"result": 0xE0010003}, "0xA001F90D", "ERRORCODE:0xe0010003"),
    ({"crash": True}, None, "FATAL"),
], ids=["fails", "crashes"])
def test_a_product_that_fails_in_a_page_run_is_named_and_the_prefix_kept(build, tmp_path, folder, script, code, named):
    package = SamplePackage(build, tmp_path / "package", hosted=False)
    package.add_scripted("scripted", **script)
    package.offer("runtime", "scripted")
    done = demo(build, folder, "--package", package.folder)
    assert done.returncode == 1, done.stderr
    if code:
        assert f"The setup ended with the exit code {code}" in done.stderr
        assert (folder / "exit_code").read_text() == f"{code}\n"
    failing = [line for line in done.stdout.splitlines() if named in line]
    assert failing and all("scripted" in line for line in failing), (done.stdout, done.stderr)
    if not code:
        assert r"== The setup crashed in C:\Package\kivscriptedsetupx.dll; the dump and its report are in C:\users" in (
            done.stderr), done.stderr
    assert "Traceback" not in done.stderr
    assert (folder / "prefix").resolve().joinpath(KEEP).exists()


def test_a_file_that_windows_cannot_hold_is_named_with_its_product_by_the_first_failure(build, tmp_path, folder):
    """The tools refuse such a package; the setup refuses one made otherwise, and the lines after the first follow."""
    package = SamplePackage(build, tmp_path / "package", hosted=False)
    package.set_component("notes", "payload", 1, package.files("notes", "payload") | {"nul.txt": b"device"})
    done = demo(build, folder, "--package", package.folder)
    assert done.returncode == 1, done.stderr
    assert 'The setup showed the box "Installation failed. (0xE0010045)"' in done.stderr
    assert (folder / "exit_code").read_text() == "0xE0010045\n"
    first = next(line for line in done.stdout.splitlines() if " ERROR " in line)
    assert ("'ERRORCODE:0xe0010045', 'STR:C:\\Package\\package.cfg', 'STR:notes', 'STR:payload', 'STR:nul.txt'"
            in first), done.stdout


def test_the_installed_setup_of_a_kept_prefix_updates_and_repairs(build, tmp_path, folder, quiet_hosts):
    assert demo(build, folder, "--installed", "/update").stderr.endswith(
        "No prefix was kept: run ./dev demo --keep first.\n")
    installed = demo(build, folder, "--keep")
    assert installed.returncode == 0, installed.stderr
    assert "== notes 1.0 is installed" in installed.stderr
    # The setup's Version is a number of four parts, which the demo shows too.
    assert re.search(r"^ +Version +REG_SZ +\d+ \(\d+\.\d+\.\d+\.\d+\)$", installed.stdout, re.MULTILINE), installed.stdout
    kept = (folder / "prefix").resolve()

    # A newer bootstrap is started anew, and the demo waits for it and for all that it starts.
    release = Release(build, tmp_path, TAG)
    release.renew_notes()
    bootstrap = release.renew_code("setpx")
    with release.served(HOSTS):
        updated = demo(build, folder, "--installed", "/update", f"/fmw.pkg={TAG}")
    assert updated.returncode == 0, updated.stderr
    assert (f"== Updated: notes payload from build 1 to {release.number}, setup setpx from build 1 to "
            f"{release.number}\n") in updated.stderr, updated.stderr
    assert f"== notes {release.version} is installed" in updated.stderr
    assert (folder / "prefix").resolve() == kept
    setup = kept / "prefix" / "drive_c" / "Program Files (x86)" / "KIV" / "Setup"
    assert (setup / "kivsetupx.exe").read_bytes() == bootstrap

    # The window's title may have moved on by the time that it is read: the file put back shows the repair.
    version = kept / "prefix" / "drive_c" / "Program Files (x86)" / "KIV" / "notes" / "version.txt"
    version.unlink()
    repaired = demo(build, folder, "--installed", "/repair=all", "/mode=offline")
    assert repaired.returncode == 0, repaired.stderr
    assert version.exists() and f"== notes {release.version} is installed" in repaired.stderr


def changed(text, changes):
    for old, new in changes:
        assert old in text
        text = text.replace(old, new)
    return text


def package_with_page(build, folder, changes, files=()):
    """The sample's package with a copy of its page that has these changes, by file: (text, new text); and these files
    more, by name."""
    page = shutil.copytree(CHECKOUT / "sample/page", folder / "mypage")
    for name, file_changes in changes.items():
        (page / name).write_text(changed((page / name).read_text(), file_changes))
    for name, text in dict(files).items():
        (page / name).write_text(text)
    described = json.loads((CHECKOUT / "sample/package.json").read_text())
    described["page"], described["legal"] = str(page), [str(CHECKOUT / "sample/license.txt")]
    for product in described["products"].values():
        product["components"]["payload"] = str(CHECKOUT / "sample" / product["components"]["payload"])
    (folder / "package.json").write_text(json.dumps(described))
    subprocess.run([sys.executable, "-m", "tools.setup_package", folder / "package.json", folder / "package"],
                   cwd=CHECKOUT, env={"KIV_BUILD": str(build.folder), "PATH": "/usr/bin:/bin"}, check=True)
    return folder / "package"


POLISH = [("1029", "1045"), ('"cs"', '"pl"'), ("n == 1 ? 0 : n >= 2 && n <= 4 ? 1 : 2",
                                              "n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2"),
          ("Co chcete provést?", "Co chcesz zrobić?"), ("Probíhá instalace", "Trwa instalacja"),
          ('"Hotovo"', '"Gotowe"')]


def test_a_page_of_ones_own_is_clicked_through_in_the_users_language(build, tmp_path, folder):
    """Another title, its rail on the right, a script that fails at once, and Polish, with its three plural forms, as
    the language that it starts in."""
    polish = changed((CHECKOUT / "sample/page/lng/cs.po").read_text(), POLISH)
    package = package_with_page(build, tmp_path, {
        "setup.js": [("- Kiv Setup", "- Orbita Setup")],
        "setup.css": [("body {", "body { flex-direction: row-reverse; } body {")],
        "setup_index.html": [('<script src="setup.js" defer></script>',
                              '<script src="setup.js" defer></script>\n  <script src="late.js" defer></script>')],
    }, {"late.js": '"use strict";\nnotThere();\n', "lng/pl.po": polish})

    done = demo(build, folder, "--package", package, "--locale", "pl_PL")
    assert done.returncode == 0, done.stderr
    assert f'== choose, "Co chcesz zrobić?": {folder / "1-choose.png"}\n' in done.stderr
    assert f'== done, "Gotowe": {folder / "3-done.png"}\n' in done.stderr
    assert "== notes 1.0 is installed" in done.stderr and "== runtime 1.0 is installed" in done.stderr
    assert "== The page's errors, from chromium_dbg.log:" in done.stderr
    assert "Error in the page at http://" in done.stdout and "/late.js:2:1: ReferenceError: notThere" in done.stdout
    pictures = sorted(path.name for path in folder.glob("*.png"))
    assert pictures in (["1-choose.png", "2-work.png", "3-done.png"], ["1-choose.png", "3-done.png"])


def test_a_control_that_something_covers_stops_the_demo_before_it_clicks_elsewhere(build, tmp_path, folder):
    package = package_with_page(build, tmp_path, {
        "setup_index.html": [("</body>", '<div id="veil" style="position:fixed;inset:0"></div></body>')]})
    done = demo(build, folder, "--package", package)
    assert done.returncode == 1
    assert ("== The demo stopped: the page's start, #start, is hidden or covered by "
            '<div id="veil" style="position:fixed;inset:0"></div>\n') in done.stderr
    assert sorted(path.name for path in folder.glob("*.png")) == ["1-choose.png"]
    assert "Traceback" not in done.stderr


OWN_PRODUCT = CHECKOUT / "tests/workbench/own_product"


def lines_of_the_docs(heading):
    """The first CMake block below that heading of docs/products.md."""
    text = (CHECKOUT / "docs/products.md").read_text().partition(f"\n## {heading}\n")[2]
    return text.partition("```cmake\n")[2].partition("```")[0]


def test_a_product_in_a_folder_of_its_own_is_built_packed_installed_and_published(build, tmp_path, folder):
    """The folder holds the lines that the docs show. It lies below tests/, where the build finds every CMakeLists.txt,
    as KIV_PRODUCTS names a folder elsewhere."""
    assert (OWN_PRODUCT / "CMakeLists.txt").read_text() == lines_of_the_docs("In a folder of your own")
    package = build.folder / "tally"
    assert set(SetupPackage(package).products) == {SETUP, "tally"}
    assert (package / "kivtallysetupx.dll").read_bytes() == (build.bin / "kivtallysetupx.dll").read_bytes()
    # The build packs it again when any of its files changes.
    assert str(OWN_PRODUCT / "payload/about.txt") in (build.folder / "generated/tally.d").read_text()

    done = demo(build, folder, "--package", package)
    assert done.returncode == 0, done.stderr
    assert "== tally 1.0 is installed: payload build 1" in done.stderr, done.stderr
    published = subprocess.run([sys.executable, "-m", "tools.publish", package, tmp_path / "site"], cwd=CHECKOUT,
                               env={"KIV_BUILD": str(build.folder), "PATH": "/usr/bin:/bin"}, capture_output=True,
                               text=True)
    assert published.returncode == 0, published.stderr
    assert any("tally" in path.name for path in (tmp_path / "site").rglob("*.ctf")), published.stdout
