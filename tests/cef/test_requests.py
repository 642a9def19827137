"""Who answers the page's requests."""

import hashlib
import http.server
import json
import random
import threading

import pytest

from tests.cef.host import ORIGIN, Page

pytestmark = pytest.mark.display


@pytest.fixture
def server():
    """A real server on loopback, which allows no other origin anything. `paths` is what it was asked for."""

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.server.paths.append(self.path)
            self.send_response(200)
            self.end_headers()
            self.wfile.write(b"from the network")

        do_PUT = do_GET

    with http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler) as running:
        running.paths = []
        threading.Thread(target=running.serve_forever).start()
        yield running
        running.shutdown()


def text_of(url, options="{}"):
    return f"(await fetch({json.dumps(url)}, {options})).text()"


@pytest.mark.parametrize("size", [0, 1, 2, 3, 1_000_001])
def test_bytes_are_served_as_they_are(host, size):
    content = random.Random(size).randbytes(size)
    (host.site / "data.bin").write_bytes(content)
    page = host.open("", origin="http://setup.localhost")  # Only a secure context can digest.
    digest = page.value("""[...new Uint8Array(
        await crypto.subtle.digest('SHA-256', await (await fetch('data.bin')).arrayBuffer()))]""")
    assert bytes(digest) == hashlib.sha256(content).digest()
    page.expect("request", url="http://setup.localhost/data.bin", thread="io")


def test_the_synthetic_origin_never_reaches_the_network(host, server):
    (host.site / "worker.js").write_text("fetch('from-worker').then(() => 'served', () => 'failed').then(postMessage)")
    page = host.open("", origin=f"http://127.0.0.1:{server.server_port}")
    assert page.value(text_of("missing")) == "failed"
    assert page.value("new Promise(done => new Worker('worker.js').onmessage = event => done(event.data))") == "failed"
    page.run("document.body.innerHTML = '<iframe src=missing.html></iframe>'")
    page.expect("load_error", main=False)
    assert server.paths == []


def test_other_hosts_are_read_as_far_as_the_white_list_goes(host, server):
    page = host.open("", origin="http://setup.localhost")
    port = server.server_port
    assert page.value(text_of(f"http://a.localhost:{port}/listed")) == "from the network"
    unusual = "{method: 'PUT', headers: {'X-Own': 1}}"
    assert page.value(text_of(f"http://localhost:{port}/put", unusual)) == "from the network"
    assert page.value(text_of(f"http://127.0.0.1:{port}/unlisted")) == "failed"
    assert server.paths == ["/listed", "/put", "/unlisted"]


def test_a_start_page_that_is_not_served_is_a_load_error(host):
    host.send("open", url=f"{ORIGIN}/missing.html")
    page = Page(host, host.expect("created")["browser"])
    page.expect("load_error", main=True, url=f"{ORIGIN}/missing.html", thread="ui")
    (host.site / "found.html").write_text("<title>Found</title>")
    page.send("navigate", url=f"{ORIGIN}/found.html")
    page.expect("title", text="Found")
    assert page.expect("loaded")["status"] == 200
    assert len(host.events("loaded")) == 1


def test_a_custom_scheme_gets_the_address_as_it_was_written(host, wine):
    folder = host.site / "a b%20ž"
    folder.mkdir()
    (folder / "text.txt").write_text("plain")
    (folder / "code.js").write_text("var fromScript = 'ž'", encoding="utf-8")
    (folder / "outer.html").write_text(
        "<script src=code.js></script><script>parent.postMessage(fromScript, '*')</script>")
    base = "local://" + wine.name(folder).replace("\\", "/")
    page = host.open(f"""<script>onmessage = event => window.fromFrame = event.data</script>
                         <script src="{base}/code.js"></script><iframe src="{base}/outer.html"></iframe>""")
    page.wait_for("[fromScript, fromFrame]", ["ž", "ž"])

    with_backslashes = "local://" + wine.name(folder / "text.txt")
    assert page.value(text_of(with_backslashes)) == "plain"
    host.expect("scheme_request", url=with_backslashes, thread="io")
    assert page.value(text_of(f"{base}/missing.txt")) == "failed"
    page.run(f"var request = new XMLHttpRequest; request.open('GET', '{base}/text.txt'); request.send()")
    page.wait_for("request.response", "plain")
