"""A folder of products outside this checkout, named by KIV_PRODUCTS, is built into a tree: its module and its package
are targets of that tree. tests/workbench/test_demo.py builds, installs and publishes one of the checkout's own."""

import json
import shutil
import subprocess

from tests.workbench.test_demo import OWN_PRODUCT, lines_of_the_docs
from tools.workbench.shell import CHECKOUT


def test_a_folder_that_kiv_products_names_gives_its_module_and_package_to_the_tree(tmp_path):
    # The checkout's own folder makes the product tally already, so this one is called clock.
    folder = shutil.copytree(OWN_PRODUCT, tmp_path / "clock", symlinks=False)
    (folder / "CMakeLists.txt").write_text(lines_of_the_docs("In a folder of your own").replace("tally", "clock"))
    (folder / "package.json").write_text((folder / "package.json").read_text().replace("tally", "clock"))
    tree = tmp_path / "tree"
    subprocess.run(["cmake", "--preset", "release", "-B", tree, f"-DKIV_PRODUCTS={folder}"], cwd=CHECKOUT, check=True,
                   capture_output=True)
    targets = subprocess.run(["ninja", "-C", tree, "-t", "targets", "all"], capture_output=True, text=True,
                             check=True).stdout
    assert {"clock: phony", "kivclocksetupx: phony", "sample: phony"} <= {
        line.rpartition(" ")[0] + " " + line.rpartition(" ")[2] for line in targets.splitlines()}
    modules = json.loads((tree / "generated/product_modules.json").read_text())
    assert modules == {name: f"{tree}/bin/kiv{name}setupx.dll" for name in ("runtime", "notes", "tally", "clock")}
    # The packer packs the folder's description into the tree's own package folder.
    assert f"{folder}/package.json {tree}/clock" in (tree / "build.ninja").read_text()
