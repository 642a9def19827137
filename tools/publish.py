"""Turns a package folder into a folder that any static web server can publish as the update servers.

A build that is published keeps its bytes: publishing another content under the same build number is refused, and
publishing the same content again changes nothing, even where the page's archive was packed again. Nor does the site
ever offer a lower build than it offers already.
"""

import argparse
import collections
import dataclasses
import io
import json
import lzma
import re
import struct
from pathlib import Path

from tools import html_package, names, params as params_rule
from tools.packages import (Offer, PackedFile, control_file, files_of_update_package, offers_of_control_file,
                            update_package)
from tools.setup_package import HIGHEST_BUILD, PAGE, SETUP, SetupPackage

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


def _control_path(code, beta=False):
    return Path(folder_of(code, beta)) / f"{code}.ctf"


def _how_to_raise(code):
    if code == SETUP:
        return "raise KIV_BUILD_NUMBER in cmake/settings.cmake"
    return f'raise the "build" of {code} in its description'


def _component(package, product, entry):
    name, build, files = entry["comp_id"], entry["build_number"], entry.get("files", [])
    if fault := names.component_name_fault(name):
        raise ValueError(f"{product}/{name}: the component {name!r} {fault}")
    if not 1 <= build <= HIGHEST_BUILD:
        raise ValueError(f"{name}: a control file cannot offer build {build}, only 1 to {HIGHEST_BUILD}")
    for file in files:
        if fault := names.file_name_fault(file):
            raise ValueError(f"{product}/{name}: {file!r}, whose name {fault}, which no client could unpack")
    if product != SETUP:
        return Component(product, name, build, [package / product / file for file in files])
    # A product's module lies among the setup's files, but comes from the product's servers.
    module = PRODUCT_MODULE.fullmatch(name)
    return Component(module[1] if module else SETUP, name, build, [package / file for file in files])


def components_of(package):
    """Refuses a package that is not whole: one that lacks products.cfg, or whose params name a product it lacks."""
    for name in ("package.cfg", "products.cfg"):
        if not (package / name).is_file():
            raise ValueError(f"{package} has no {name}, so it is not a whole package")
    products = [product for product in SetupPackage(package).products if product != SETUP]
    params = json.loads((package / "products.cfg").read_text())["params"]
    try:
        params_rule.check([member for pair in params for member in pair.items()], products)
    except ValueError as error:
        raise ValueError(f"{package / 'products.cfg'}: {error}") from None
    components = [_component(package, product, entry)
                  for product, parts in SetupPackage(package).products.items() for entry in parts.values()]
    _check_shared_files(package, components)
    return components


def _check_shared_files(package, components):
    """The setup's own components may share a file of its folder, but a product's files are staged side by side, so
    that two of one name there, in any case, would be one."""
    taken = {}
    for component in components:
        for file in component.files:
            if file.parent == package:
                continue
            other = taken.setdefault((file.parent, names.key(file.name)), component.name)
            if other != component.name:
                raise ValueError(f"{package / 'package.cfg'}: {component.name} and {other} of {component.code} both "
                                 f"have {file.name}, which the setup keeps only once: rename one")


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


def _same_file(earlier, now):
    """The page's archive is encrypted afresh at each packing, so one that holds the same files is the same."""
    if (earlier.size, earlier.crc) == (now.size, now.crc):
        return True
    return now.name == PAGE and html_package.same_files(io.BytesIO(earlier.content()), io.BytesIO(now.content()))


def _difference(published, files):
    """What a published package holds otherwise than these packed files, or nothing if it holds the same."""
    try:
        earlier = {file.name: file for file in files_of_update_package(published)}
        now = {file.name: file for file in files}
        changed = sorted(name for name in earlier.keys() & now.keys() if not _same_file(earlier[name], now[name]))
    except (ValueError, KeyError, IndexError, OSError, EOFError, lzma.LZMAError, struct.error):
        return "another content"
    return "; ".join([*(f"{name} differs" for name in changed),
                      *(f"{name} is new" for name in sorted(now.keys() - earlier.keys())),
                      *(f"{name} is gone" for name in sorted(earlier.keys() - now.keys()))])


def _offered(site, code, beta):
    """The builds that the site offers now, by component."""
    path = site / _control_path(code, beta)
    if not path.is_file():
        return {}
    try:
        return {offer.component: offer.build for offer in offers_of_control_file(path.read_bytes())}
    except (ValueError, IndexError, OSError, struct.error):
        raise ValueError(f"{code}: {path} cannot be read, so the builds that it offers are unknown. Move it away to "
                         f"publish into {site} again") from None


@dataclasses.dataclass
class Published:
    """A file that publishing wrote, and the component that it offers, or None for a control file."""

    path: Path
    component: Component | None

    def __str__(self):
        if not self.component:
            return f"{self.path}"
        files = ", ".join(file.name for file in self.component.files) or "no files"
        return f"{self.path}: {self.component.code} {self.component.name} build {self.component.build} ({files})"


def publish(package, site, beta=False):
    """Returns what it wrote, which is nothing if the site had it all. Earlier packages stay, for the setups that have
    just read the earlier control file. Everything is checked before anything is written."""
    writes, offers = [], collections.defaultdict(list)
    components = components_of(package)
    on_site = {code: _offered(site, code, beta) for code in dict.fromkeys(component.code for component in components)}
    for component in components:
        if component.build < (now := on_site[component.code].get(component.name, 0)):
            raise ValueError(f"{component.code}: {site / _control_path(component.code, beta)} offers {component.name} "
                             f"build {now}, and {package} holds the lower build {component.build}. A setup fetches "
                             f"only a higher build: {_how_to_raise(component.code)} above {now} instead")
        path = Path(folder_of(component.code, beta)) / component.package_name
        if (site / path).is_file():
            # Compared with the files as they are, so that what was published is never packed again.
            content = (site / path).read_bytes()
            files = [PackedFile.of(file.name, file.read_bytes(), "stored") for file in component.files]
            if difference := _difference(content, files):
                raise ValueError(f"{component.code}: {component.name} build {component.build} is published already "
                                 f"in {site / path}, and {difference}. A published build never changes: "
                                 f"{_how_to_raise(component.code)} instead")
        else:
            content = update_package([_packed(file) for file in component.files])
            writes.append((Published(path, component), content))
        offers[component.code].append(Offer(component.package_name, len(content), component.name, component.build))
    # Last, so that no control file names a package that is not there yet.
    for code, offered in offers.items():
        path, content = _control_path(code, beta), control_file(offered)
        if not (site / path).is_file() or (site / path).read_bytes() != content:
            writes.append((Published(path, None), content))
    for published, content in writes:
        _write(site / published.path, content)
    return [published for published, _ in writes]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("package", type=Path, help="the folder that holds package.cfg")
    parser.add_argument("site", type=Path, help="the web server's root folder")
    parser.add_argument("--beta", action="store_true", help="for the setups of the beta channel")
    options = parser.parse_args()
    try:
        written = publish(options.package, options.site, options.beta)
    except (OSError, ValueError) as error:
        parser.exit(1, f"{error}\n")
    for published in written:
        print(f"published {published}")
    if not written:
        print(f"{options.site} had all of {options.package} already")


if __name__ == "__main__":
    main()
