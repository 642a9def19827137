"""Builds that the update servers offer to an installation of the sample package."""

import contextlib
import itertools
import shutil

from tests.support import hosts
from tests.support.http_server import HttpServer, Reply
from tests.support.setup.package import renew_binary
from tools.publish import publish
from tools.setup_package import SETUP, SetupPackage

UPDATE, BACKUP, DOWNLOAD = HOSTS = "KIV_UPDATE_DOMAIN", "KIV_BACKUP_DOMAIN", "KIV_DOWNLOAD_DOMAIN"
CODE = {"sapix": "kivsetupapix.dll", "setpx": "kivsetupx.exe", "swrkx": "kivsetupwrkx.exe",
        "p_notesx": "kivnotessetupx.dll"}
NOT_FOUND = Reply(b"not found", 404)
# Each release is above all earlier ones.
builds = itertools.count(1000)


class Release:
    """What is installed, with some components newer, and the servers that offer it.

    Its servers answer only setups that were started with /fmw.pkg=TAG, which reaches the user agent.
    """

    def __init__(self, build, folder, tag):
        self.build, self.tag, self.number, self.site = build, tag, next(builds), folder / "site"
        self.sample, self.package = SetupPackage(build.folder / "sample"), SetupPackage(folder / "package")
        # What is not newer is never fetched, so its files need not be packed.
        for product, components in self.sample.products.items():
            for component in components:
                self.package.set_component(product, component, 1, {})
        shutil.copy(self.sample.folder / "products.cfg", self.package.folder)
        self.version = f"2.{self.number}"
        self.faults = {}  # By host and file name: what makes the reply of the file's bytes.
        self.requests = []
        self.servers = {}  # By host, those of the last `served`.

    def renew_notes(self):
        files = {"version.txt": self.version.encode(), f"{self.number}.txt": bytes(range(256)) * 400}
        self.package.set_component("notes", "payload", self.number, files)
        return f"payload_{self.number}.cab"

    def renew_code(self, component, signed=True):
        """Changes one byte of the component's program or module."""
        self.package.set_component(SETUP, component, self.number, self.sample.files(SETUP, component))
        return renew_binary(self.package.folder / CODE[component], self.build, signed)

    def renew_everything(self):
        self.package = SetupPackage(shutil.copytree(self.sample.folder, self.package.folder, dirs_exist_ok=True))
        self.package.set_build(self.number)
        self.renew_notes()

    def withdraw(self):
        self.package.set_build(1)
        shutil.rmtree(self.site)

    def _reply(self, host, request):
        if f"PKG={self.tag} " not in request.headers.get("User-Agent", ""):
            return NOT_FOUND
        file = self.site / request.path[1:]
        self.requests.append((host, file.name, request))
        return self.faults.get((host, file.name), bytes)(file.read_bytes()) if file.is_file() else NOT_FOUND

    @contextlib.contextmanager
    def served(self, live):
        if not self.site.exists():
            publish(self.package.folder, self.site)
        with contextlib.ExitStack() as servers:
            self.servers = {host: servers.enter_context(HttpServer(hosts.port_of(self.build, host), keep_alive=True))
                            for host in live}
            for host, server in self.servers.items():
                server.fallback = lambda request, host=host: self._reply(host, request)
            yield

    def asked_of(self, host):
        return {name for asked, name, _ in self.requests if asked == host}
