"""Counts the requests and connections of one /update of the installed sample, against servers of its own: as they
are, and behind a redirect to one server that speaks TLS."""

import collections
import contextlib
import tempfile
from pathlib import Path

from tests.support import hosts
from tests.support.http_server import HttpServer, Reply
from tests.support.setup.installation import Installation
from tests.support.setup.release import HOSTS, Release
from tools import certificates
from tools.certificates import Identity
from tools.wine import Prefix
from tools.workbench.tree import BuildTree

TAG = "update-benchmark"
build = BuildTree.current()


class RedirectedRelease(Release):
    """Its three servers send each request on to one server of TLS on another host, which answers it."""

    def __init__(self, *arguments, identity):
        super().__init__(*arguments)
        self.identity, self.secure = identity, None

    @contextlib.contextmanager
    def served(self, live):
        with super().served(live), HttpServer(identity=self.identity, keep_alive=True) as secure:
            secure.fallback = lambda request: self._reply("TLS", request)
            for server in self.servers.values():
                server.fallback = lambda request: Reply(status=302, headers={"Location": secure.url(request.target)})
            self.secure = secure
            yield


def count(what, installation, release):
    """Each file should be asked for once in a run, and each host name need one connection and one handshake in a
    process. Every product has host names of its own on the three servers."""
    release.requests.clear()
    assert installation.update(release) == 0
    asked = collections.Counter(request.path for _, _, request in release.requests)
    requests = sum(len(server.requests) for server in release.servers.values())
    connections = sum(server.connections for server in release.servers.values())
    names = {request.headers["Host"] for server in release.servers.values() for request in server.requests}
    line = (f"{what:<34} {requests:3} requests for {len(asked):2} files, {connections:3} connections for "
            f"{len(names)} host names")
    if getattr(release, "secure", None):
        handshakes = release.secure.resumed
        line += (f"; then {len(release.secure.requests)} requests over {release.secure.connections} connections "
                 f"with {len(handshakes)} TLS handshakes, {sum(handshakes)} of them resumed")
    print(line, flush=True)
    print("    asked more than once: " + (", ".join(f"{path.rpartition('/')[2]} {times}"
                                                 for path, times in sorted(asked.items()) if times > 1) or "none"),
          flush=True)


with Prefix() as wine, contextlib.ExitStack() as turns, tempfile.TemporaryDirectory() as folder:
    for host in HOSTS:
        turns.enter_context(hosts.turn_at(build, host))
    installation = Installation(wine, build, TAG)
    identity = Identity.create(Path(folder) / "server", "server", certificates.server("localhost"),
                               Identity.at(build.keys / "authority"))
    for kind, release in (("", Release(build, Path(folder) / "plain", TAG)),
                          (", over TLS", RedirectedRelease(build, Path(folder) / "secure", TAG, identity=identity))):
        release.renew_everything()
        count(f"/update, everything newer{kind}", installation, release)
        count(f"/update, nothing new{kind}", installation, release)
