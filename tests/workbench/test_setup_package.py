"""The packer makes a whole package from a description, or fails in one line and leaves the target as it was."""

import json
import shutil
import subprocess
import sys

import pytest

from tools.setup_package import PAGE, SETUP, SetupPackage
from tools.workbench.shell import CHECKOUT

SAMPLE = CHECKOUT / "sample"


@pytest.fixture
def tree(build, tmp_path):
    """A build tree of the real binaries whose bin/ also holds a module of an earlier build, kivdiarysetupx.dll."""
    tree = tmp_path / "build"
    (tree / "generated").mkdir(parents=True)
    for name in ("settings.json", "product_modules.json"):
        shutil.copy(build.folder / "generated" / name, tree / "generated")
    shutil.copytree(build.bin, tree / "bin", symlinks=True)
    shutil.copy(build.bin / "kivnotessetupx.dll", tree / "bin/kivdiarysetupx.dll")
    return tree


def description(tmp_path, **changes):
    """The sample's description, with a third product that brings its own module unless `changes` says otherwise."""
    described = json.loads((SAMPLE / "package.json").read_text())
    described["page"], described["legal"] = str(SAMPLE / "page"), [str(SAMPLE / "license.txt")]
    for product in described["products"].values():
        product["components"]["payload"] = str(SAMPLE / product["components"]["payload"])
    (tmp_path / "diary").mkdir(exist_ok=True)
    (tmp_path / "diary/version.txt").write_text("1.0")
    described["products"]["diary"] = {"build": 1, "components": {"payload": "diary"},
                                      "module": str(SAMPLE / "products/notes/version.txt")}
    described["params"] |= {"install": "notes,runtime,diary", "fmw.pkg": "spring"}
    for name, change in changes.items():
        change(described)
    path = tmp_path / "package.json"
    path.write_text(json.dumps(described))
    return path


def pack(tree, described, target, *options):
    return subprocess.run([sys.executable, "-m", "tools.setup_package", *options, described, target], cwd=CHECKOUT,
                          capture_output=True, text=True, env={"KIV_BUILD": str(tree), "PATH": "/usr/bin:/bin"})


def contents(folder):
    return {path.relative_to(folder): path.read_bytes() for path in sorted(folder.rglob("*")) if path.is_file()}


def test_a_whole_package_replaces_the_earlier_one_and_keeps_its_unchanged_page(tree, tmp_path):
    target = tmp_path / "package"
    assert pack(tree, description(tmp_path), target).returncode == 0
    page = (target / PAGE).read_bytes()
    (tmp_path / "diary/diary.txt").write_text("new")
    done = pack(tree, description(tmp_path), target, "--replace")
    assert (done.returncode, done.stderr) == (0, "")
    package = SetupPackage(target)
    assert set(package.products) == {SETUP, "notes", "runtime", "diary"}
    assert sorted(package.files("diary", "payload")) == ["diary.txt", "version.txt"]
    assert (target / "kivdiarysetupx.dll").read_bytes() == (SAMPLE / "products/notes/version.txt").read_bytes()
    assert json.loads((target / "products.cfg").read_text())["params"][0] == {"install": "notes,runtime,diary"}
    assert {"fmw.pkg": "spring"} in json.loads((target / "products.cfg").read_text())["params"]
    assert (target / PAGE).read_bytes() == page
    assert sorted(path.name for path in tmp_path.iterdir()) == ["build", "diary", "package", "package.json"]


def _set(path, value):
    def change(described):
        *parents, last = path
        for name in parents:
            described = described[name]
        if value is None:
            del described[last]
        else:
            described[last] = value
    return change


FAULTS = {
    "unknown product to install": ({"params": _set(["params", "install"], "notes,runtime,diary,journal")},
                                   '"install" names journal, which is not a product here'),
    "all to install": ({"params": _set(["params", "install"], "all")}, '"install" names all'),
    "all beside another": ({"params": _set(["params", "repair"], "all,notes")}, '"repair" names all'),
    "unknown product to remove": ({"params": _set(["params", "Uninstall"], "notes, Jounal")},
                                  '"Uninstall" names jounal'),
    "property of no product": ({"params": _set(["params", "journal.target"], "C:\\")},
                               '"journal.target" is a property of journal'),
    "missing folder": ({"folder": _set(["products", "diary", "components", "payload"], "diry")},
                       "the component payload of diary: the folder"),
    "missing legal document": ({"legal": _set(["legal"], ["licence.txt"])}, "licence.txt does not exist"),
    "no products": ({"products": _set(["products"], None)}, 'has no "products"'),
    "build zero": ({"build": _set(["products", "diary", "build"], 0)}, "the build of diary must lie between"),
    "bad name": ({"name": lambda described: described["products"].update({"di ary": described["products"]["diary"]})},
                 "di ary: a name holds only"),
    "no module of this build": ({"module": _set(["products", "diary", "module"], None)},
                                "diary has no module in this build: add the line sample_product(diary)"),
    "folder not a text": ({"folder": _set(["products", "diary", "components", "payload"], ["diary"])},
                          "each folder of a component of diary must be a text"),
    "legal document not a text": ({"legal": _set(["legal"], [1])}, 'each entry of "legal" must be a text'),
    "module not a text": ({"module": _set(["products", "diary", "module"], 3)}, '"module" of diary must be a text'),
    "steps not a list": ({"steps": _set(["post_install_steps"], "abc")}, '"post_install_steps" of it must be a list'),
    "step not a text": ({"steps": _set(["post_install_steps"], [1])}, 'each entry of "post_install_steps" must be a text'),
    "build not a number": ({"build": _set(["products", "diary", "build"], True)}, '"build" of diary must be a number'),
}


@pytest.mark.parametrize("changes, message", FAULTS.values(), ids=FAULTS)
def test_a_description_with_a_fault_leaves_the_earlier_package_as_it_was(tree, tmp_path, changes, message):
    target = tmp_path / "package"
    assert pack(tree, description(tmp_path), target).returncode == 0
    before = contents(target)
    done = pack(tree, description(tmp_path, **changes), target, "--replace")
    assert done.returncode == 1
    assert done.stderr.startswith(f"{tmp_path / 'package.json'}: ") and message in done.stderr
    assert done.stderr.count("\n") == 1, done.stderr
    assert contents(target) == before
    assert sorted(path.name for path in tmp_path.iterdir()) == ["build", "diary", "package", "package.json"]


def test_the_modules_of_the_products_come_from_this_build(tree, tmp_path):
    """sample/CMakeLists.txt lists notes and runtime, so the stale diary module in bin/ is never taken."""
    modules = json.loads((tree / "generated/product_modules.json").read_text())
    assert set(modules) == {"notes", "runtime"}
    (tree / "generated/product_modules.json").write_text(json.dumps(modules | {"diary": str(tree / "bin/none.dll")}))
    done = pack(tree, description(tmp_path, module=_set(["products", "diary", "module"], None)), tmp_path / "package")
    assert (done.returncode, done.stderr) == (1, f"{tmp_path / 'package.json'}: the module of diary, which ./dev build "
                                                 f"sample makes: the file {tree / 'bin/none.dll'} does not exist\n")
    assert not (tmp_path / "package").exists()
