"""Assembles a setup package: the folder from which kivsetupx.exe installs. sample/package.json is a description.

  page      the folder of the interface's page
  legal     the legal documents
  params    what the setup does when its command line does not say: the contents of products.cfg
  products  for each its build number, and a folder of files for each component that its module lists, no two of
            them of one name in any case; "module" names the signed module, kivNAMEsetupx.dll, which otherwise is
            the one that this build tree made for it (a line sample_product(NAME ...) in sample/CMakeLists.txt)
  post_install_steps  optional: the DATA of /pck for each program that an install leaves to run afterwards

Paths are relative to the description. The setup's own files come from the build tree, with its build number.
The package is assembled beside the target and takes its place only when it is whole.
"""

import argparse
import difflib
import json
import os
import re
import shutil
import sys
import tempfile
from pathlib import Path

from tools import html_package, names, params as params_rule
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
# The package's other files in its own folder, beside the binaries and the legal documents.
OTHER_FILES = ("interface.txt", "icudt.dll", PAGE, "package.cfg", "products.cfg")
HIGHEST_BUILD = 0xFFFF
def module_name(product):
    return f"kiv{product}setupx.dll"


def files_in(folder, product):
    """The engine stages a product's files side by side, so a component cannot have subfolders."""
    files = {path.name: path for path in sorted(Path(folder).iterdir())}
    for name, path in files.items():
        if fault := names.file_name_fault(name):
            raise ValueError(f"{product} has {path}, whose name {fault}: rename it")
    if folders := [name for name, path in files.items() if path.is_dir()]:
        raise ValueError(f"{folder} has subfolders: {', '.join(folders)}")
    return files


def check_listing(listed, where):
    """Raises ValueError for what the setup's reader of package.cfg refuses: a product or a component that it cannot
    take, or one named twice, as Windows reads names."""
    products = [product["name"] for product in listed]
    for name in products:
        if name != SETUP and (fault := names.product_name_fault(name)):
            raise ValueError(f"{where}: the product {name!r} {fault}")
    if repeat := names.first_repeat(products):
        raise ValueError(f"{where}: the products {repeat[0]} and {repeat[1]} are one to the setup: rename one")
    for product in listed:
        if repeat := names.first_repeat(component["comp_id"] for component in product["components"]):
            raise ValueError(f"{where}: the components {repeat[0]} and {repeat[1]} of {product['name']} are one to the "
                             f"setup: rename one")


class SetupPackage:
    """A package's folder, new or existing. Each change is written at once."""

    def __init__(self, folder):
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        description = self.folder / "package.cfg"
        listed = names.load_json(description.read_text(), description)["products"] if description.exists() else []
        check_listing(listed, description)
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
        self.set_components({(product, component): (build, files)})

    def set_components(self, changes):
        """Adds or replaces components, {(product, component): (build, files)}, and writes the listing once for all. A
        build number below 1 refuses them all before anything changes."""
        for (_, component), (build, _) in changes.items():
            if build < 1:
                raise ValueError(f"the build number of {component} must be at least 1")
        for (product, component), (build, files) in changes.items():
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
        self.set_components(self.product_changes(product, build, module_files, components))

    @staticmethod
    def product_changes(product, build, module_files, components):
        """What `set_components` takes for a product: its module, a component of the setup's, and its components."""
        return {(SETUP, f"p_{product}x"): (build, module_files)} | {
            (product, component): (build, files) for component, files in components.items()}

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


def check_legal(legal, products):
    """Raises ValueError for two legal documents of one name: they lie side by side in the package's folder, with its
    own files and the products' folders, and Windows does not tell names apart by their case."""
    own = [*(name for names in BINARIES.values() for name in names), *OTHER_FILES, *products, *map(module_name, products)]
    taken = {names.key(name): f"the package's own {name}" for name in own}
    for path in legal:
        if fault := names.file_name_fault(path.name):
            raise ValueError(f"the legal document {path}, whose name {fault}: rename it")
        other = taken.setdefault(names.key(path.name), str(path))
        if other != str(path):
            raise ValueError(f"the legal document {path} has the name of {other}, beside which it would lie: rename it")


# What JSON calls the kinds of a member.
KINDS = {str: "text", int: "number", list: "list", dict: "JSON object"}


def _member(document, name, kind, where, default=None):
    if name not in document and default is not None:
        return default
    if name not in document:
        raise ValueError(f'{where} has no "{name}"')
    # JSON's true and false are no numbers, although Python's bool is an int.
    if not isinstance(document[name], kind) or isinstance(document[name], bool):
        raise ValueError(f'"{name}" of {where} must be a {KINDS[kind]}')
    return document[name]


def _texts(values, what):
    if not all(isinstance(value, str) for value in values):
        raise ValueError(f"each {what} must be a text")
    return values


def _existing(path, what, kind="folder"):
    if not (path.is_dir() if kind == "folder" else path.is_file()):
        raise ValueError(f"{what}: the {kind} {path} does not exist")
    return path


def check_files(product, components):
    """Raises ValueError for two files of one name among a product's components: the setup stages them side by side in
    one folder, where Windows does not tell names apart by their case."""
    taken = {}
    for component, files in components.items():
        for name, path in files.items():
            other, its_component = taken.setdefault(names.key(name), (path, component))
            if other != path:
                raise ValueError(f"the component {component} of {product} has {path}, which has the name of {other} "
                                 f"of {its_component}, and the setup puts a product's files side by side: rename one")


def _module_of(name, product, base, build):
    """A module reports under the name that it was built for, and the setup loads it by the product's."""
    if "module" in product:
        module = _existing(base / _member(product, "module", str, name), f'the "module" of {name}', "file")
        if names.key(module.name) != names.key(module_name(name)):
            raise ValueError(f'the "module" of {name}, {module}, is not {module_name(name)}: the setup loads that, '
                             f"and a module answers under the name that it was built for")
        return module
    module = build.product_modules.get(name)
    if module is None:
        built = ", ".join(sorted(build.product_modules)) or "none"
        raise ValueError(f'{name} has no module in this build, which has those of {built}: name the file of its signed '
                         f'module in a line "module": "{module_name(name)}" of {name}, with its folder')
    return _existing(Path(module), f"the module of {name}, which ./dev build sample makes", "file")


# The members that a description and each of its products may have.
MEMBERS = ("page", "legal", "params", "products", "post_install_steps")
PRODUCT_MEMBERS = ("build", "components", "module")


def _known_members(document, known, where):
    """A member that the packer does not know is one that it would drop, such as a misspelt one."""
    for name in document:
        if name not in known:
            close = difflib.get_close_matches(name, known, 1)
            meant = f'; did you mean "{close[0]}"?' if close else ""
            raise ValueError(f'{where} has "{name}", which is none of {", ".join(known)}{meant}')


def _path(base, name):
    """"../sample/page" and its like, so that two ways to one file compare as one."""
    return Path(os.path.normpath(base / name))


def read_description(description_file, build):
    """The description with its paths resolved, or ValueError for what a package made from it would lack."""
    description = names.load_json(description_file.read_text(encoding="utf-8"), "it")
    base = description_file.parent
    if not isinstance(description, dict):
        raise ValueError("it is not a JSON object")
    _known_members(description, MEMBERS, "it")
    page = _existing(_path(base, _member(description, "page", str, "it")), '"page"')
    warnings = html_package.check_page(page)
    legal = [_existing(base / name, '"legal"', "file")
             for name in _texts(_member(description, "legal", list, "it"), 'entry of "legal"')]
    params = _member(description, "params", dict, "it")
    _texts(params.values(), 'value of "params"')
    steps = _texts(_member(description, "post_install_steps", list, "it", []), 'entry of "post_install_steps"')
    products = {}
    for name, product in _member(description, "products", dict, "it").items():
        if fault := names.product_name_fault(name):
            raise ValueError(f"the product {name!r} {fault}")
        if not isinstance(product, dict):
            raise ValueError(f"the product {name} must be a JSON object")
        _known_members(product, PRODUCT_MEMBERS, f"the product {name}")
        build_number = _member(product, "build", int, name)
        if not 1 <= build_number <= HIGHEST_BUILD:
            raise ValueError(f"the build of {name} must lie between 1 and {HIGHEST_BUILD}")
        folders = _member(product, "components", dict, name)
        _texts(folders.values(), f"folder of a component of {name}")
        for component in folders:
            if fault := names.component_name_fault(component):
                raise ValueError(f"the component {component!r} of {name} {fault}")
        components = {component: files_in(_existing(base / folder, f"the component {component} of {name}"), name)
                      for component, folder in folders.items()}
        check_files(name, components)
        products[name] = {"build": build_number, "module": _module_of(name, product, base, build),
                          "components": components, "folders": [base / folder for folder in folders.values()]}
    params_rule.check(params.items(), products)
    check_legal(legal, products)
    return {"page": page, "legal": legal,
            "params": params, "products": products, "post_install_steps": steps, "warnings": warnings}


def _fill(package, description, build, earlier_page):
    components = {component: {name: build.bin / name for name in names} for component, names in BINARIES.items()}
    # The engine looks for these two, but the interface and the browser need nothing from them.
    components["uispc"] = {"interface.txt": PLACEHOLDER}
    components["suidllx"]["icudt.dll"] = PLACEHOLDER
    components["sldoc"] = {path.name: path for path in description["legal"]}
    components["uispx"][PAGE] = package.folder / PAGE
    html_package.pack(description["page"], package.folder / PAGE, build)
    # The archive differs at each packing, so the earlier one stays where it holds the same files: a build number
    # that was published keeps its bytes.
    if html_package.same_files(earlier_page, package.folder / PAGE):
        shutil.copyfile(earlier_page, package.folder / PAGE)
    changes = {}
    for component, files in components.items():
        for path in files.values():
            if isinstance(path, Path):
                _existing(path, f"the setup's {component}", "file")
        changes[SETUP, component] = (int(build.settings["KIV_BUILD_NUMBER"]), files)
    for name, product in description["products"].items():
        changes |= package.product_changes(name, product["build"], {module_name(name): product["module"]},
                                           product["components"])
    package.set_components(changes)
    package.set_params(description["params"], description["post_install_steps"])


def _move_into_place(scratch, target):
    if target.is_dir() and not any(target.iterdir()):
        target.rmdir()
    if not target.exists():
        scratch.rename(target)
        return
    old = Path(tempfile.mkdtemp(prefix=f".{target.name}.old.", dir=target.parent))
    target.rename(old / target.name)
    scratch.rename(target)
    shutil.rmtree(old)


def sources(description_file, description):
    """Every file and folder that the package is made of but the build's own, for a build to watch.

    A folder stands for the files that are added to it or taken from it.
    """
    named = [description_file, *description["legal"], description["page"], *description["page"].rglob("*")]
    for product in description["products"].values():
        named += [product["module"], *product["folders"]]
        named += [path for files in product["components"].values() for path in files.values()]
    return sorted({path.absolute() for path in named})


def write_depfile(depfile, output, paths):
    """In the form of make's rules, which Ninja reads too."""
    def escaped(path):
        return re.sub(r"([ #])", r"\\\1", str(path)).replace("$", "$$")

    depfile.write_text(f"{escaped(output)}: " + " \\\n  ".join(map(escaped, paths)) + "\n")


def assemble(description_file, target, build, depfile=None):
    """Leaves the target as it was if anything is missing."""
    description = read_description(description_file, build)
    target.parent.mkdir(parents=True, exist_ok=True)
    scratch = Path(tempfile.mkdtemp(prefix=f".{target.name}.new.", dir=target.parent))
    try:
        _fill(SetupPackage(scratch), description, build, target / PAGE)
        _move_into_place(scratch, target)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    # A package that is refused is refused in one line.
    for warning in description["warnings"]:
        print(f"warning: {warning}", file=sys.stderr)
    if depfile:
        write_depfile(depfile, (target / "package.cfg").absolute(), sources(description_file, description))
    return SetupPackage(target)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("description", type=Path)
    parser.add_argument("target", type=Path, help="a folder that is new or empty")
    parser.add_argument("--replace", action="store_true", help="replace the package in the target folder")
    parser.add_argument("--depfile", type=Path, help="write there what the package is made of, as a build reads it")
    options = parser.parse_args()
    if not options.replace and options.target.exists() and any(options.target.iterdir()):
        parser.error(f"{options.target} is not empty")
    try:
        assemble(options.description, options.target, BuildTree.current(), options.depfile)
    except (OSError, ValueError) as error:
        parser.exit(1, f"{options.description}: {error}\n")


if __name__ == "__main__":
    main()
