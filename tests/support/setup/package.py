"""Setup packages for a test to change and run."""

import json
import shutil

from tests.support.cases import flipped
from tools.certificates import Identity
from tools.setup_package import SETUP, SetupPackage, module_name
from tools.signing import sign


def renew_binary(file, build, signed=True):
    """Changes one byte of a program or module, in the text of its DOS stub, which no one runs: its bytes then tell it
    from the one that it was. With `signed` it is signed again with the build's keys. Gives the new bytes."""
    content = file.read_bytes()
    file.write_bytes(flipped(content, content.index(b"DOS mode")))
    if signed:
        unsigned = file.replace(file.with_name(f"{file.name}.unsigned"))
        sign(unsigned, file, Identity.at(build.keys / "signer"), Identity.at(build.keys / "time_stamper"))
        unsigned.unlink()
    return file.read_bytes()


class SamplePackage(SetupPackage):
    """A copy of build/sample/. With `hosted` its kivsetupx.exe is the test host, and so is the one that it installs."""

    def __init__(self, build, folder, hosted=True):
        super().__init__(shutil.copytree(build.folder / "sample", folder))
        self._build = build
        if hosted:
            self.write(SETUP, "kivsetupx.exe", build.tests / "engine_host.exe")

    def add_scripted(self, name, files=None, build=1, **script):
        """Adds or replaces a product that follows a script: see scripted_product.cpp."""
        module = {module_name(name): self._build.tests / "scripted_product.dll",
                  f"kiv{name}setupx.json": json.dumps(script).encode()}
        self.set_product(name, build, module, {"payload": {"version.txt": b"1.0"} | (files or {})})

    def offer(self, *products):
        """Makes these the products that are installed when the command line names none."""
        self.set_params({"install": ",".join(products), "mode": "offline"})

    def payload(self, product):
        return {name: path.read_bytes() for name, path in self.files(product, "payload").items()}

    def renew_binaries(self, *names):
        """Gives the setup's programs and modules of these names bytes of their own: see `renew_binary`."""
        for name in names:
            renew_binary(self.folder_of(SETUP) / name, self._build)

    def bring_only(self, *components):
        """Lists no other component of the setup's own, the products' modules neither, as a package that brings only
        these; the files stay, and the test host among them still runs the package."""
        self.products[SETUP] = {name: component for name, component in self.products[SETUP].items()
                                if name in components}
        self._save()
