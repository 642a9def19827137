"""The installed kivsetupx.exe /update, whose servers send every request on to one server of TLS that writes each
reply twice on a connection that it keeps open."""

import contextlib
import shutil

import pytest

from tests.net.http.raw_server import RawServer, reply
from tests.support.http_server import Reply
from tests.support.setup.installation import installed_alone
from tests.support.setup.machine import files_in
from tests.support.setup.release import Release
from tools import certificates
from tools.certificates import Identity

TAG = "update-over-tls"


class Repeating(Release):
    def __init__(self, *arguments, identity):
        super().__init__(*arguments)
        self.identity, self.secure = identity, None

    def serve(self, connection):
        while request := connection.read_request():
            answer = self._reply("TLS", request)
            answer = reply(answer) if isinstance(answer, bytes) else answer.head(keep_alive=True) + answer.body
            connection.write(answer, answer)

    @contextlib.contextmanager
    def served(self, live):
        with super().served(live), RawServer(self.serve, self.identity) as secure:
            for server in self.servers.values():
                server.fallback = lambda request: Reply(status=302, headers={"Location": secure.url(request.target)})
            self.secure = secure
            yield


@pytest.fixture(scope="module")
def installed(wine, build):
    with installed_alone(wine, build, TAG) as installation:
        yield installation


def test_an_update_takes_each_file_from_its_own_reply(installed, build, tmp_path):
    identity = Identity.create(tmp_path / "server", "server", certificates.server("localhost"),
                               Identity.at(build.keys / "authority"))
    release = Repeating(build, tmp_path, TAG, identity=identity)
    release.renew_notes()
    assert installed.update(release) == 0
    assert installed.files_of("notes") == files_in(release.package.folder_of("notes"))
    assert installed.version_of("notes") == release.version
    # Each reply spoils its connection, so no connection carries a second request.
    assert release.secure.connections >= len(release.requests) >= 4
    shutil.rmtree(tmp_path / "site")
