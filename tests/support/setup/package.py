"""Setup packages for a test to change and run."""

import json
import shutil

from tools.setup_package import SETUP, SetupPackage, module_name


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
