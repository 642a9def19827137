"""A first install of the setup that ends before the setup is recorded."""

from tests.support.setup.host import RUN_UI, EngineHost
from tests.support.setup.machine import Machine

BASE = r"C:\Games\Kiv"


def test_a_first_install_that_fails_leaves_the_next_run_free_to_choose_the_base(fresh_wine, package):
    machine = Machine(fresh_wine, BASE)
    machine.base.mkdir(parents=True)
    # A file where the setup's own folder must go, so that its first copy fails.
    machine.setup.write_bytes(b"")
    failed = EngineHost(fresh_wine, package.folder)
    assert failed.load_result == 0
    assert failed.prepare()["action"] == RUN_UI
    assert failed.set("install_base_path", install_base_dir=BASE) == 0
    # The setup ends before its clean-up removes what it recorded, as at a power cut.
    failed.hold("notes:product_cleanup_finished")
    failed.run("execute")
    failed.wait_for("notes:product_cleanup_finished")
    fresh_wine.kill(failed.process.id)
    machine.wait_for_cleanup()
    assert "install_base_path" not in (machine.setup_record() or {})

    with EngineHost(fresh_wine, package.folder) as engine:
        assert engine.prepare()["action"] == RUN_UI
        assert engine.get("install_base_path")["install_base_dir"] != BASE
        assert engine.set("install_base_path", install_base_dir=r"C:\Elsewhere\Kiv") == 0
