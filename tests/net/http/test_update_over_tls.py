"""The installed kivsetupx.exe /update, whose servers send every request on to one server of TLS that writes the first
reply on each connection twice and keeps the connection open."""

import contextlib
import shutil
import threading

import pytest

from tests.net.http.raw_server import RawServer, reply
from tests.support.http_server import Reply
from tests.support.setup.installation import installed_alone
from tests.support.setup.machine import files_in
from tests.support.setup.release import Release
from tools import certificates
from tools.certificates import Identity

TAG = "update-over-tls"
IN_ONE_WRITE, IN_TWO_WRITES = "in one write", "in two writes"


class Repeating(Release):
    """The two copies of a first reply go out in one write, where the end of the first reaches the client with the
    start of the second, or in two, the second a record and a segment of its own. The update hosts answer no request
    while a second copy is still being written, so that it waits at the client before the request that their redirect
    sends on goes out."""

    def __init__(self, *arguments, identity, writes):
        super().__init__(*arguments)
        self.identity, self.writes, self.secure = identity, writes, None
        self._copies = threading.Condition()
        self._copies_being_written = 0

    def serve(self, connection):
        copies = 2
        while request := connection.read_request():
            answer = self._reply("TLS", request)
            answer = reply(answer) if isinstance(answer, bytes) else answer.head(keep_alive=True) + answer.body
            if copies == 1 or self.writes == IN_ONE_WRITE:
                connection.write(*[answer] * copies)
            else:
                self._count_second_copies(+1)
                connection.write(answer)
                connection.write(answer)
                self._count_second_copies(-1)
            copies = 1

    def _count_second_copies(self, change):
        with self._copies:
            self._copies_being_written += change
            self._copies.notify_all()

    def redirect(self, request):
        with self._copies:
            assert self._copies.wait_for(lambda: self._copies_being_written == 0, timeout=60)
        return Reply(status=301, headers={"Location": self.secure.url(request.target)})

    @contextlib.contextmanager
    def served(self, live):
        with super().served(live), RawServer(self.serve, self.identity) as secure:
            for server in self.servers.values():
                server.fallback = self.redirect
            self.secure = secure
            yield


@pytest.fixture(scope="module")
def installed(wine, build):
    with installed_alone(wine, build, TAG) as installation:
        yield installation


@pytest.mark.parametrize("writes", [IN_ONE_WRITE, IN_TWO_WRITES])
def test_an_update_takes_each_file_from_its_own_reply(installed, build, tmp_path, writes):
    identity = Identity.create(tmp_path / "server", "server", certificates.server("localhost"),
                               Identity.at(build.keys / "authority"))
    release = Repeating(build, tmp_path, TAG, identity=identity, writes=writes)
    release.renew_notes()
    assert installed.update(release) == 0
    assert installed.files_of("notes") == files_in(release.package.folder_of("notes"))
    assert installed.version_of("notes") == release.version
    # Each first reply spoils its connection, so no connection carries a second request.
    assert release.secure.connections >= len(release.requests) >= 4
    shutil.rmtree(tmp_path / "site")
