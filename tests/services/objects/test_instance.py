import subprocess

from tools.wine.prefix import wait_until

ALONE = "0 0 0\n"
SECOND = "1 E001004F E001004F\n"


def test_a_second_process_meets_the_mutex_until_the_first_is_killed(wine, build):
    probe = build.tests / "instance_probe.exe"
    first = wine.start(probe, stdin=subprocess.PIPE)
    wait_until(lambda: first.output, "the first process to take the mutex")
    assert wine.run(probe).check().text == SECOND

    wine.kill(first.id)
    assert first.wait().text == ALONE
    assert wine.run(probe).check().text == ALONE
