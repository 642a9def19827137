"""A build tree, and where things lie in it."""

import functools
import json
import os
import subprocess
from pathlib import Path

from tools.workbench import dependencies
from tools.workbench.shell import CHECKOUT, quietly, say


class BuildTree:
    FOLDERS = {"release": "build", "checked": "build-checked"}

    def __init__(self, folder, preset=None):
        self.folder = Path(folder)
        self.bin = self.folder / "bin"
        self.tests = self.folder / "tests"
        self.bench = self.folder / "bench"
        self.keys = self.folder / "keys"
        self._preset = preset

    @classmethod
    def of_preset(cls, preset):
        return cls(CHECKOUT / cls.FOLDERS[preset], preset)

    @classmethod
    def current(cls):
        """The tree that the running test or benchmark belongs to."""
        return cls(os.environ.get("KIV_BUILD", CHECKOUT / cls.FOLDERS["release"]))

    @functools.cached_property
    def settings(self):
        """The values of cmake/settings.cmake, as text, by their names."""
        return json.loads((self.folder / "generated/settings.json").read_text())

    @functools.cached_property
    def product_modules(self):
        """The paths of the product modules that this tree builds, by product: cmake/products.cmake lists them."""
        listed = self.folder / "generated/product_modules.json"
        return json.loads(listed.read_text()) if listed.exists() else {}

    def configure(self):
        libraries = str(dependencies.prefix())
        if (self.folder / "build.ninja").exists() and self.settings["KIV_LIBRARIES"] == libraries:
            quietly("ninja", "-C", self.folder, "build.ninja")
        else:
            say(f"Configuring {self.folder.name}")
            quietly("cmake", "--preset", self._preset, cwd=CHECKOUT)
        self.__dict__.pop("settings", None)
        self.__dict__.pop("product_modules", None)

    def build(self, *targets):
        self.configure()
        # Away from a terminal Ninja would print a line for each file; errors are shown either way.
        progress = [] if os.isatty(1) else ["--quiet"]
        say(f"Building {' '.join(targets) or 'everything'}")
        if subprocess.call(["ninja", "-C", self.folder, "-k", "8", "-j", str(os.cpu_count()), *progress, *targets]) != 0:
            raise RuntimeError("The build failed.")
