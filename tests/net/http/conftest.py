import json

import pytest

from tests.support.http_server import HttpServer


@pytest.fixture
def server():
    with HttpServer() as running:
        yield running


@pytest.fixture
def probe(wine, build):
    """Runs steps of http_probe.cpp, each a verb or a tuple, and gives what the sends gave."""

    def run(*steps, **options):
        script = json.dumps([[step] if isinstance(step, str) else step for step in steps]).encode()
        return json.loads(wine.run(build.tests / "http_probe.exe", input=script, **options).check().text)

    return run
