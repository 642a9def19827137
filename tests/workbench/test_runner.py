"""No bad ending of a test program may pass for a good one."""

import signal
import subprocess
import sys

import pytest

from tools.wine import Prefix, prefix as prefix_module, wait_until


@pytest.mark.parametrize("ending, report", [("0xE0010000", "exit code 0xE0010000"), ("crash", "exit code 0xC0000005")])
def test_a_bad_ending_fails_and_its_output_is_shown(build, ending, report):
    done = subprocess.run([sys.executable, "-m", "tools.wine", build.tests / "ending_probe.exe", ending],
                          capture_output=True, text=True)
    assert done.returncode != 0
    assert "last words" in done.stdout
    assert report in done.stderr


def test_a_hanging_program_times_out_and_ends_with_its_prefix(build):
    with Prefix() as prefix:
        process = prefix.start(build.tests / "ending_probe.exe", "hang")
        wait_until(lambda: process.output, "the program's output")
        with pytest.raises(TimeoutError, match="last words"):
            process.wait(timeout=0.1)
    wait_until(lambda: not process.running, "the program to end")
    assert not prefix.folder.exists()


def test_a_program_that_outlives_the_server_ends_with_its_prefix():
    """As Wine's desktop does when it was starting just as the server went down: it would hold our output for ever."""
    with Prefix() as prefix:
        straggler = subprocess.Popen(["sleep", "600"], env=prefix.environment)
    try:
        # Killed, it may still be on its way out once its environment is gone: its end is the event to wait for.
        assert straggler.wait(timeout=60) == -signal.SIGKILL
    finally:
        straggler.kill()


def test_a_program_that_hands_over_to_another_as_it_ends_is_never_missed_with_it(wine, monkeypatch):
    """As the setup's worker hands over to its clean-up copy, while a look through /proc is reaching it only then."""
    first = subprocess.Popen(["sleep", "600"], env=wine.environment)
    successor = []
    read_environment = prefix_module._environment_of

    def hand_over_first(folder):
        if folder.name == str(first.pid) and not successor:
            successor.append(subprocess.Popen(["sleep", "601"], env=wine.environment))
            first.kill()
            first.wait()
        return read_environment(folder)

    monkeypatch.setattr(prefix_module, "_environment_of", hand_over_first)
    try:
        assert [int(entry.name) for entry in wine.processes("sleep")] == [successor[0].pid]
    finally:
        for process in [first, *successor]:
            process.kill()
            process.wait()
