"""The sample products, installed, and the installed kivsetupx.exe /update against the servers of a Release."""

import contextlib
import re
import shutil
from pathlib import PureWindowsPath

from tests.support import hosts
from tests.support.setup.host import RUN_UI, EngineHost
from tests.support.setup.machine import Machine, files_in
from tests.support.setup.package import SamplePackage
from tests.support.setup.release import HOSTS
from tools.wine.prefix import wait_until


class Installation(Machine):
    """Installed by the test host, which then gives way to the real kivsetupx.exe. Its updates carry /fmw.pkg=TAG,
    which reaches the user agent, where it tells their requests from those of other tests."""

    def __init__(self, wine, build, tag):
        super().__init__(wine)
        self.tag = tag
        self.downloads = self.temp / "install"
        self.loads = []
        self.hosted_package = SamplePackage(build, wine.drive_c / "package")
        with EngineHost(wine, self.hosted_package.folder) as engine:
            assert engine.prepare()["action"] == RUN_UI
            assert engine.execute()["result"] == 0
        self.wait_for_cleanup()
        shutil.copy(build.bin / "kivsetupx.exe", self.setup)

    def update(self, release, live=HOSTS, options=(), folder=None):
        """The exit code, once every program of the setup has ended. Wine itself tells what each process loaded."""
        with release.served(live), open(self.wine.folder / "loads.log", "w+b") as log:
            code = self.wine.run((folder or self.setup) / "kivsetupx.exe", "/update", f"/fmw.pkg={self.tag}", *options,
                                 stderr=log, env={"WINEDEBUG": "-all,+pid,+loaddll"}).code
            wait_until(lambda: not self.processes("kivsetup"), "the setup to end")
            log.seek(0)
            self.loads = re.findall(r'^(\w+):.* Loaded L"(.*?)"', log.read().decode(errors="replace"), re.MULTILINE)
        return code

    def processes_with(self, file):
        wanted = PureWindowsPath(self.wine.name(file))
        return {process for process, path in self.loads if PureWindowsPath(path) == wanted}

    def files(self):
        return {(folder, name): hash(content)
                for folder in (self.base, self.backup) for name, content in files_in(folder).items()}


@contextlib.contextmanager
def installed_alone(wine, build, tag):
    """An Installation whose updates no other test's servers answer meanwhile: it holds the update hosts' ports."""
    with contextlib.ExitStack() as turns:
        for host in HOSTS:
            turns.enter_context(hosts.turn_at(build, host))
        yield Installation(wine, build, tag)
