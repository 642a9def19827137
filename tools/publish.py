"""Turns a package folder into a folder that any static web server can publish as the update servers."""

import argparse
import collections
import dataclasses
import re
from pathlib import Path

from tools.packages import Offer, PackedFile, control_file, update_package
from tools.setup_package import SETUP, SetupPackage

HIGHEST_BUILD = 0xFFFF
NAME = re.compile(r"[A-Za-z0-9_-]+")
PRODUCT_MODULE = re.compile(r"p_(.+)x")


@dataclasses.dataclass
class Component:
    code: str  # The setup asks for it at the servers of this name.
    name: str
    build: int
    files: list[Path]

    @property
    def package_name(self):
        return f"{self.name}_{self.build}.cab"


def folder_of(code, beta=False):
    """Where a server keeps the control file and the packages of the setup or of a product."""
    return f"{'beta' if beta else 'softw'}/{code}/ltst/update"


def _component(package, product, entry):
    name, build, files = entry["comp_id"], entry["build_number"], entry.get("files", [])
    if not (NAME.fullmatch(product) and NAME.fullmatch(name)):
        raise ValueError(f"{product}/{name}: a name holds only ASCII letters, digits, '_' and '-'")
    if not 1 <= build <= HIGHEST_BUILD:
        raise ValueError(f"{name}: a control file cannot offer build {build}, only 1 to {HIGHEST_BUILD}")
    for file in files:
        if re.search(r"[\\/:]", file):
            raise ValueError(f"{name}: {file} is not a bare file name")
    if product != SETUP:
        return Component(product, name, build, [package / product / file for file in files])
    # A product's module lies among the setup's files, but comes from the product's servers.
    module = PRODUCT_MODULE.fullmatch(name)
    return Component(module[1] if module else SETUP, name, build, [package / file for file in files])


def components_of(package):
    if not (package / "package.cfg").is_file():
        raise ValueError(f"{package} has no package.cfg")
    return [_component(package, product, entry)
            for product, components in SetupPackage(package).products.items() for entry in components.values()]


def _packed(file):
    """The setup checks the CRC only of a file whose packed size differs from its own."""
    content = file.read_bytes()
    packed = PackedFile.of(file.name, content, "lzma2")
    return packed if len(packed.stored) != packed.size else PackedFile.of(file.name, content, "bzip2")


def _write(path, content):
    """A server that is running never shows half a file."""
    path.parent.mkdir(parents=True, exist_ok=True)
    scratch = path.with_name(path.name + ".new")
    scratch.write_bytes(content)
    scratch.replace(path)


def publish(package, site, beta=False):
    """Earlier packages stay, for the setups that have just read the earlier control file."""
    offers = collections.defaultdict(list)
    for component in components_of(package):
        content = update_package([_packed(file) for file in component.files])
        _write(site / folder_of(component.code, beta) / component.package_name, content)
        offers[component.code].append(Offer(component.package_name, len(content), component.name, component.build))
    # Last, so that no control file names a package that is not there yet.
    for code, offered in offers.items():
        _write(site / folder_of(code, beta) / f"{code}.ctf", control_file(offered))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("package", type=Path, help="the folder that holds package.cfg")
    parser.add_argument("site", type=Path, help="the web server's root folder")
    parser.add_argument("--beta", action="store_true", help="for the setups of the beta channel")
    options = parser.parse_args()
    try:
        publish(options.package, options.site, options.beta)
    except (OSError, ValueError) as error:
        parser.exit(1, f"{error}\n")


if __name__ == "__main__":
    main()
