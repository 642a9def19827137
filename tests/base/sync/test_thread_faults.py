"""What becomes of an exception on a framework thread, seen from outside its process."""

import pytest

TRANSLATE_ALL, TRANSLATE_IN_PAGE_ERRORS = 1, 2


@pytest.mark.parametrize("options, fault, lines", [
    (0, "throw", ["unwound", "filter E06D7363"]),
    (0, "illegal", ["filter C000001D"]),
    (TRANSLATE_IN_PAGE_ERRORS, "illegal", ["filter C000001D"]),
    (TRANSLATE_ALL, "illegal", ["unwound", "filter C000001D"]),
    (TRANSLATE_ALL, "raise", ["filter C0000095"]),
])
def test_an_exception_that_escapes_reaches_the_filter_once_and_ends_the_process(wine, build, options, fault, lines):
    result = wine.run(build.tests / "thread_fault_probe.exe", options, fault)
    assert (result.code, result.text.splitlines()) == (0xFFFFFFFF, lines)


def test_a_thread_that_asks_for_translation_catches_the_fault_and_goes_on(wine, build):
    result = wine.run(build.tests / "thread_fault_probe.exe", TRANSLATE_ALL, "illegal", "catch")
    assert (result.code, result.text.splitlines()) == (0, ["unwound", "caught C000001D kind 9"] * 2 + ["exit"])


def test_the_function_that_faults_is_unwound_too(wine, build):
    result = wine.run(build.tests / "thread_fault_probe.exe", TRANSLATE_ALL, "write", "catch")
    # Only the first words: under QEMU an access violation arrives as an illegal instruction.
    assert [line.split()[0] for line in result.text.splitlines()] == ["unwound", "caught"] * 2 + ["exit"]
