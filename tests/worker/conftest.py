import tempfile
from pathlib import Path

import pytest

from tests.worker.engine_side import EngineSide


@pytest.fixture
def folder(wine):
    return Path(tempfile.mkdtemp(prefix="with blank ", dir=wine.drive_c))


@pytest.fixture
def idle_engine(wine, build, folder):
    """An engine that has started no worker yet."""
    with EngineSide(wine, build, folder / "engine") as engine:
        yield engine


@pytest.fixture
def engine(idle_engine):
    """An engine with a connected worker."""
    idle_engine.start_worker()
    return idle_engine
