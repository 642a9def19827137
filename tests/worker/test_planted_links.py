"""A real install over the sample package, with a link planted where the setup makes a folder of its own."""

import tempfile
from pathlib import Path

import pytest

from tests.support.setup.fixtures import machine, package  # noqa: F401 (fixtures)
from tests.support.setup.host import RUN_UI, EngineHost
from tools import logs

NOT_SUPPORTED, ALL_PRODUCTS_FAILED = 0xE0010054, 0xE001F90E


def refusals(wine, build):
    """How many writes the engine and the worker have refused because of a link, in all runs of the prefix."""
    files = [file for file in logs.files_in(wine).values() if file.name in ("setup.log", "setup_worker.log")]
    return sum(logs.render(file, logs.keys_of(build)).lower().count(f"{NOT_SUPPORTED:#x}") for file in files)


@pytest.fixture
def precious(wine):
    """The target of a link, which must stay as it is."""
    folder = Path(tempfile.mkdtemp(dir=wine.drive_c))
    (folder / "about.txt").write_bytes(b"EVIL")
    yield folder
    assert [path.name for path in folder.iterdir()] == ["about.txt"]
    assert (folder / "about.txt").read_bytes() == b"EVIL"


def test_an_engine_whose_temporary_folder_is_a_link_makes_nothing_there(wine, build, machine, package, precious):
    machine.temp.symlink_to(precious)
    refused_before = refusals(wine, build)
    try:
        host = EngineHost(wine, package.folder)
        host.close()
    finally:
        machine.temp.unlink()
    assert host.load_result != 0
    assert refusals(wine, build) > refused_before


# A product whose files cannot be staged beside its backup stages them in the temporary folder. One whose files can be
# staged nowhere fails before its module runs, and the other one needs it. The setup's own copy is backed up as it is
# installed.
@pytest.mark.parametrize("planted, result, version", [
    ("beside the backup", 0, "1.0"),
    ("beside the backup and in the temporary folder", ALL_PRODUCTS_FAILED, None),
    ("backup folder", NOT_SUPPORTED, None),
])
def test_an_install_writes_nothing_through_a_planted_link(wine, build, machine, package, precious, planted, result,
                                                          version):
    links = {"beside the backup": [machine.backup / "runtime.new"],
             "beside the backup and in the temporary folder": [machine.backup / "runtime.new",
                                                               machine.temp / "install" / "runtime"],
             "backup folder": [machine.backup]}[planted]
    for link in links:
        link.parent.mkdir(parents=True, exist_ok=True)
        link.symlink_to(precious)
    refused_before = refusals(wine, build)
    try:
        with EngineHost(wine, package.folder) as engine:
            assert engine.prepare()["action"] == RUN_UI
            finished = engine.execute()
    finally:
        for link in links:
            link.unlink()
    assert finished["result"] == result
    assert machine.version_of("runtime") == version
    assert refusals(wine, build) > refused_before
