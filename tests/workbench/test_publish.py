"""What the publishing tool refuses. test_update.py has the setup read what it writes."""

import json

import pytest

from tools.publish import publish


@pytest.mark.parametrize("fault, message", [
    ({"build_number": 65536}, "cannot offer build 65536"),
    ({"files": ["..\\a.txt"]}, "not a bare file name"),
    ({"comp_id": "p_../x"}, "only ASCII letters"),
    ({"files": ["missing.txt"]}, "missing.txt"),
])
def test_a_package_that_no_setup_could_fetch_is_not_offered(tmp_path, fault, message):
    good = {"comp_id": "sldoc", "build_number": 65535, "files": ["package.cfg"]}
    components = [good, good | {"comp_id": "uispc"} | fault]
    (tmp_path / "package.cfg").write_text(json.dumps({"products": [{"name": "setup", "components": components}]}))
    with pytest.raises((ValueError, FileNotFoundError), match=message):
        publish(tmp_path, tmp_path / "site")
    assert list(tmp_path.rglob("*.ctf")) == []
