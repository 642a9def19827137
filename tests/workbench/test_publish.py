"""What the publishing tool refuses, and that a published build keeps its bytes. tests/e2e/test_update.py has the setup
read what it writes."""

import json
import shutil
import subprocess
import sys

import pytest

from tests.support.names import CASES, grouped
from tests.support.timing import LINEAR_GROWTH_BOUND, growth_in_steps
from tools import html_package
from tools.packages import BLOCK_SIZE, PackedFile, cabinet, files_of_update_package, update_package
from tools.publish import publish
from tools.setup_package import PAGE, SETUP, SetupPackage
from tools.workbench.shell import CHECKOUT


def snapshot(folder):
    return {path: (path.read_bytes(), path.stat().st_mtime_ns) for path in sorted(folder.rglob("*")) if path.is_file()}


@pytest.fixture
def package(build, tmp_path):
    return SetupPackage(shutil.copytree(build.folder / "sample", tmp_path / "package"))


@pytest.fixture(scope="module")
def sample_site(build, tmp_path_factory):
    """The sample package published once: most cases begin with it, and packing the setup's files takes long."""
    site = tmp_path_factory.mktemp("sample") / "site"
    publish(build.folder / "sample", site)
    return site


@pytest.fixture
def site(sample_site, tmp_path):
    """A copy of the sample's site, for a case to publish into."""
    return shutil.copytree(sample_site, tmp_path / "site")


def run_publish(package, site):
    return subprocess.run([sys.executable, "-m", "tools.publish", package.folder, site], cwd=CHECKOUT,
                          capture_output=True, text=True)


GOOD = {"comp_id": "sldoc", "build_number": 65535, "files": ["package.cfg"]}


def listing(tmp_path, products):
    (tmp_path / "package.cfg").write_text(json.dumps({"products": products}))
    (tmp_path / "products.cfg").write_text(json.dumps({"data_version": 1, "params": []}))


@pytest.mark.parametrize("fault, message", [
    ({"build_number": 65536}, "cannot offer build 65536"),
    ({"files": ["..\\a.txt"]}, "setup/uispc: '..\\\\a.txt', whose name holds '\\\\'"),
    *(({"comp_id": name}, f"the component {name!r} holds other than ASCII letters") for _, name in
      grouped("unfit components")),
    ({"files": ["missing.txt"]}, "missing.txt"),
    *(({"files": [name]}, f"setup/uispc: {name!r}, whose name ") for _, name in grouped("unfit files")),
])
def test_a_package_that_no_setup_could_fetch_is_not_offered(tmp_path, fault, message):
    listing(tmp_path, [{"name": "setup", "components": [GOOD, GOOD | {"comp_id": "uispc"} | fault]}])
    with pytest.raises((ValueError, FileNotFoundError)) as raised:
        publish(tmp_path, tmp_path / "site")
    assert message in str(raised.value)
    assert list(tmp_path.rglob("*.ctf")) == []


@pytest.mark.parametrize("products, message", [
    *(([name], f"the product {name!r} ") for _, name in grouped("unfit products")),
    *((pair, f"the products {pair[0]} and {pair[1]} are one to the setup") for pair in CASES["one product"]
      if pair[0] == pair[1]),
    *((["notes"], f"the components {pair[0]} and {pair[1]} of notes are one") for pair in CASES["one component"]),
])
def test_a_package_whose_description_the_setup_refuses_is_not_published(tmp_path, products, message):
    pairs = [pair for pair in CASES["one component"] if f"{pair[0]} and {pair[1]}" in message]
    components = [GOOD | {"comp_id": name} for name in (pairs[0] if pairs else ["c"])]
    listing(tmp_path, [{"name": name, "components": components} for name in products])
    with pytest.raises(ValueError) as raised:
        publish(tmp_path, tmp_path / "site")
    assert message in str(raised.value) and str(tmp_path / "package.cfg") in str(raised.value)


@pytest.mark.parametrize("fault, message", [
    (lambda package: (package.folder / "products.cfg").unlink(), "has no products.cfg, so it is not a whole package"),
    (lambda package: package.set_params({"install": "notes,runtime,journal"}), '"install" names journal'),
    (lambda package: package.set_params({"install": "", "mode": "offline"}), '"install" names no product'),
    (lambda package: package.set_component("notes", "extra", 1, {"VERSION.txt": b"1.0"}),
     "extra and payload of notes both have VERSION.txt, which the setup keeps only once"),
], ids=["no products.cfg", "unknown product", "params that the setup drops", "files of one name"])
def test_a_package_that_is_not_whole_is_not_published(package, tmp_path, fault, message):
    fault(package)
    done = run_publish(package, tmp_path / "site")
    assert (done.returncode, done.stdout) == (1, "")
    assert message in done.stderr and done.stderr.count("\n") == 1
    assert not (tmp_path / "site").exists()


def test_what_is_published_is_named_and_publishing_it_again_changes_nothing(build, package, tmp_path):
    site = tmp_path / "site"
    done = run_publish(package, site)
    assert done.returncode == 0
    assert ("published softw/notes/ltst/update/payload_1.cab: notes payload build 1 "
            "(example.txt, version.txt, welcome.txt)\n") in done.stdout
    assert "published softw/notes/ltst/update/notes.ctf\n" in done.stdout
    before = snapshot(site)
    assert run_publish(package, site).stdout == f"{site} had all of {package.folder} already\n"
    assert snapshot(site) == before

    # The page's archive is encrypted afresh at each packing, so one with the same files is the same content.
    page = (package.folder / PAGE).read_bytes()
    html_package.pack(CHECKOUT / "sample/page", package.folder / PAGE, build)
    assert (package.folder / PAGE).read_bytes() != page
    assert run_publish(package, site).stdout == f"{site} had all of {package.folder} already\n"
    assert snapshot(site) == before

    package.set_component("notes", "payload", 2, package.files("notes", "payload"))
    assert run_publish(package, site).stdout == ("published softw/notes/ltst/update/payload_2.cab: notes payload build 2"
                                                 " (example.txt, version.txt, welcome.txt)\n"
                                                 "published softw/notes/ltst/update/notes.ctf\n")


@pytest.mark.parametrize("change, difference", [
    (lambda files: files | {"version.txt": b"9.9"}, "version.txt differs"),
    (lambda files: {name: path for name, path in files.items() if name != "welcome.txt"}, "welcome.txt is gone"),
    (lambda files: files | {"extra.txt": b"x"}, "extra.txt is new"),
], ids=["changed", "gone", "new"])
def test_a_published_build_with_other_files_is_refused_and_the_site_stays(package, site, change, difference):
    assert run_publish(package, site).stdout == f"{site} had all of {package.folder} already\n"
    before = snapshot(site)
    package.set_component("notes", "payload", 1, change(package.files("notes", "payload")))
    done = run_publish(package, site)
    assert (done.returncode, done.stdout) == (1, "")
    assert done.stderr.startswith("notes: payload build 1 is published already in ")
    assert difference in done.stderr and 'raise the "build" of notes in its description instead' in done.stderr
    assert snapshot(site) == before


def test_a_page_with_other_files_is_another_content(build, package, site, tmp_path):
    before = snapshot(site)
    page = shutil.copytree(CHECKOUT / "sample/page", tmp_path / "page")
    (page / "extra.txt").write_text("x")
    html_package.pack(page, package.folder / PAGE, build)
    done = run_publish(package, site)
    assert (done.returncode, done.stdout) == (1, "")
    assert done.stderr.startswith("setup: uispx build 1 is published already in ")
    assert "setuphtml.zip differs" in done.stderr and "raise KIV_BUILD_NUMBER in cmake/settings.cmake" in done.stderr
    assert snapshot(site) == before


NOTES_HINT = 'raise the "build" of notes in its description above 3 instead'
LOWER = {
    "never published": ("notes", "payload", [3, 2], NOTES_HINT),
    "published before": ("notes", "payload", [1, 3, 1], NOTES_HINT),
    "the setup's": (SETUP, "sapix", [3, 2], "raise KIV_BUILD_NUMBER in cmake/settings.cmake above 3 instead"),
}


@pytest.mark.parametrize("product, component, builds, hint", LOWER.values(), ids=LOWER)
def test_a_build_below_the_one_that_the_site_offers_is_refused_and_the_site_stays(package, site, product, component,
                                                                                  builds, hint):
    files = package.files(product, component)
    *earlier, lower = builds
    for build in earlier:
        package.set_component(product, component, build, files)
        assert run_publish(package, site).returncode == 0
    before = snapshot(site)
    package.set_component(product, component, lower, files)
    done = run_publish(package, site)
    assert (done.returncode, done.stdout) == (1, "")
    control = site / "softw" / product / "ltst/update" / f"{product}.ctf"
    assert done.stderr == (f"{product}: {control} offers {component} build 3, and {package.folder} holds the lower "
                           f"build {lower}. A setup fetches only a higher build: {hint}\n")
    assert snapshot(site) == before


def test_a_control_file_that_cannot_be_read_is_not_replaced(package, site):
    control = site / "softw/notes/ltst/update/notes.ctf"
    control.write_bytes(control.read_bytes()[:-20])
    before = snapshot(site)
    package.set_component("notes", "payload", 2, package.files("notes", "payload"))
    done = run_publish(package, site)
    assert (done.returncode, done.stdout) == (1, "")
    assert done.stderr.startswith(f"notes: {control} cannot be read, so the builds that it offers are unknown")
    assert snapshot(site) == before


def _reading(files):
    package = update_package(files)
    return lambda: files_of_update_package(package)


@pytest.mark.parametrize("work, smallest", [
    # Publishing reads the package that the site has of a build: a square cost would come of each file copying all the
    # bytes after it...
    (lambda count: _reading([PackedFile.of(f"f{number}", b"%064d" % number, "stored") for number in range(count)]),
     128),
    # ...or each block of its cabinet all the blocks before it.
    (lambda count: _reading([PackedFile.of("large", bytes(count * BLOCK_SIZE), "stored")]), 4),
    # ...or each member of a cabinet that the tools write copying the table of all the members before it.
    (lambda count: lambda: cabinet({f"m{number}": b"" for number in range(count)}), 128),
], ids=["files of a package", "blocks of a package", "members of a cabinet"])
def test_update_packages_are_read_and_written_in_time_in_proportion_to_what_they_hold(work, smallest):
    growths = growth_in_steps(smallest, work)
    assert max(growths.values()) < LINEAR_GROWTH_BOUND, growths
