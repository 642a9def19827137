"""Packages that name what they should not, or whose programs have been changed."""

import json

import pytest

from tests.support.setup.host import SHOW_ERROR, EngineHost
from tests.support.setup.machine import files_in

SIGNATURE_MISMATCH, PATH_NOT_LOCAL, PATH_INVALID = 0xA0018FA6, 0xE001F902, 0xE001F904


def rename(package, old, new):
    description = package.folder / "package.cfg"
    assert json.dumps(old) in description.read_text()
    description.write_text(description.read_text().replace(json.dumps(old), json.dumps(new)))


def change_a_byte(file):
    content = bytearray(file.read_bytes())
    content[len(content) // 2] ^= 1
    file.write_bytes(content)


@pytest.mark.parametrize("old, new", [("welcome.txt", r"..\..\secret.txt"), ("license.txt", r"..\secret.txt"),
                                      ("notes", ".."), ("p_notesx", r"p_..\..\notesx")])
def test_a_name_that_leaves_the_package_is_refused(wine, machine, package, old, new):
    (package.folder.parent / "secret.txt").touch()
    rename(package, old, new)
    with EngineHost(wine, package.folder) as engine:
        assert engine.prepare()["action"] == SHOW_ERROR
        assert engine.get("products") == {"products": []}


def test_a_changed_module_is_not_loaded(wine, machine, package):
    change_a_byte(package.folder / "kivruntimesetupx.dll")
    with EngineHost(wine, package.folder) as engine:
        assert engine.prepare()["action"] == SHOW_ERROR
        assert engine.get("products") == {"products": [{"id": "notes"}]}


def test_a_changed_worker_is_not_started(wine, machine, package):
    change_a_byte(package.folder / "kivsetupwrkx.exe")
    with EngineHost(wine, package.folder) as engine:
        engine.prepare()
        assert engine.execute()["result"] == SIGNATURE_MISMATCH
        assert machine.processes("kivsetupwrkx.exe") == []
    assert (engine.product_results(), files_in(machine.base)) == ([], {})


def test_a_refused_install_path_changes_nothing(wine, machine, package):
    with EngineHost(wine, package.folder) as engine:
        engine.prepare()
        for path, result in [("C:", PATH_NOT_LOCAL), ("C:x", PATH_NOT_LOCAL), ("C:\\a\nb", PATH_INVALID),
                             ('C:\\a" /cleanDirs="C:\\windows', PATH_INVALID)]:
            assert engine.set("install_base_path", install_base_dir=path) == result, path
        assert engine.get("install_base_path")["install_base_dir"] == wine.name(machine.base)
