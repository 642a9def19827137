"""Assembles a setup package: the folder from which kivsetupx.exe installs. sample/package.json is a description.

  page      the folder of the interface's page
  legal     the legal documents
  params    what the setup does when its command line does not say: the contents of products.cfg
  products  for each its build number, and a folder of files for each component that its module lists;
            "module" names the signed module, which otherwise is the build tree's kivNAMEsetupx.dll
  post_install_steps  optional: the DATA of /pck for each program that an install leaves to run afterwards

Paths are relative to the description. The setup's own files come from the build tree, with its build number.
"""

import argparse
import json
import shutil
from pathlib import Path

from tools import html_package
from tools.workbench.tree import BuildTree

SETUP = "setup"
PAGE = "setuphtml.zip"
# The engine and the worker each look for the storage module beside themselves, and an update may bring only one.
BINARIES = {
    "setpx": ["kivsetupx.exe"],
    "sapix": ["kivsetupapix.dll", "kivfmwbasex.dll"],
    "swrkx": ["kivsetupwrkx.exe", "kivfmwbasex.dll"],
    "uispx": ["kivsetupuix.dll"],
    "suidllx": ["libcef.dll"],
}
PLACEHOLDER = b"This file only has to exist.\r\n"


def module_name(product):
    return f"kiv{product}setupx.dll"


def files_in(folder):
    """The engine stages a product's files side by side, so a component cannot have subfolders."""
    files = {path.name: path for path in sorted(Path(folder).iterdir())}
    if folders := [name for name, path in files.items() if path.is_dir()]:
        raise ValueError(f"{folder} has subfolders: {', '.join(folders)}")
    return files


class SetupPackage:
    """A package's folder, new or existing. Each change is written at once."""

    def __init__(self, folder):
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        description = self.folder / "package.cfg"
        listed = json.loads(description.read_text())["products"] if description.exists() else []
        self.products = {product["name"]: {component["comp_id"]: component for component in product["components"]}
                         for product in listed}

    def folder_of(self, product):
        return self.folder if product == SETUP else self.folder / product

    def files(self, product, component):
        """The paths of a component's files by their names."""
        return {name: self.folder_of(product) / name for name in self.products[product][component]["files"]}

    def write(self, product, name, content):
        """`content` is bytes or the path of a file."""
        target = self.folder_of(product) / name
        target.parent.mkdir(exist_ok=True)
        if isinstance(content, bytes):
            target.write_bytes(content)
        elif Path(content) != target:
            shutil.copyfile(content, target)

    def set_component(self, product, component, build, files):
        """Adds or replaces a component. `files` holds what `write` takes, by name."""
        if build < 1:
            raise ValueError(f"the build number of {component} must be at least 1")
        components = self.products.setdefault(product, {})
        if component in components:
            for name, path in self.files(product, component).items():
                if name not in files:
                    path.unlink()
        for name, content in files.items():
            self.write(product, name, content)
        components[component] = {"comp_id": component, "build_number": build, "files": list(files)}
        self._save()

    def set_product(self, product, build, module_files, components):
        self.set_component(SETUP, f"p_{product}x", build, module_files)
        for component, files in components.items():
            self.set_component(product, component, build, files)

    def set_build(self, build):
        """Gives every component this build number. Only a higher one than is installed counts as an update."""
        for components in self.products.values():
            for component in components.values():
                component["build_number"] = build
        self._save()

    def set_params(self, params, post_install_steps=()):
        document = {"params": [{name: value} for name, value in params.items()]}
        if post_install_steps:
            document["post_install_steps"] = [{"pck": step} for step in post_install_steps]
        self._write_document("products.cfg", document)

    def _save(self):
        products = [{"name": name, "components": list(parts.values())} for name, parts in self.products.items()]
        self._write_document("package.cfg", {"products": products})

    def _write_document(self, name, members):
        (self.folder / name).write_text(json.dumps({"data_version": 1} | members, indent=2) + "\n")


def assemble(description_file, target, build):
    description, base = json.loads(description_file.read_text(encoding="utf-8")), description_file.parent
    package = SetupPackage(target)

    components = {component: {name: build.bin / name for name in names} for component, names in BINARIES.items()}
    # The engine looks for these two, but the interface and the browser need nothing from them.
    components["uispc"] = {"interface.txt": PLACEHOLDER}
    components["suidllx"]["icudt.dll"] = PLACEHOLDER
    components["sldoc"] = {Path(name).name: base / name for name in description["legal"]}
    components["uispx"][PAGE] = package.folder / PAGE
    html_package.pack(base / description["page"], package.folder / PAGE, build)
    for component, files in components.items():
        package.set_component(SETUP, component, int(build.settings["KIV_BUILD_NUMBER"]), files)

    for name, product in description["products"].items():
        module = base / product["module"] if "module" in product else build.bin / module_name(name)
        package.set_product(name, product["build"], {module_name(name): module},
                            {component: files_in(base / folder) for component, folder in product["components"].items()})
    package.set_params(description["params"], description.get("post_install_steps", ()))
    return package


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("description", type=Path)
    parser.add_argument("target", type=Path, help="a folder that is new or empty")
    options = parser.parse_args()
    if options.target.exists() and any(options.target.iterdir()):
        parser.error(f"{options.target} is not empty")
    assemble(options.description, options.target, BuildTree.current())


if __name__ == "__main__":
    main()
