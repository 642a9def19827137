"""The compression streams against bzip2 and xz."""

import random
import subprocess

import pytest

PARTIAL_DATA, END_OF_DATA = 0x6001018B, 0xE001018B
FAIL, TRAILING_DATA, TRUNCATED_DATA, DECODE_FAILED = 0xE0010020, 0xE0010090, 0xE0010091, 0xE001C051

# Several bzip2 blocks and LZMA2 chunks, of text that shrinks and of noise that does not.
DATA = b"".join(b"line %d of the sample\n" % (n * n) for n in range(7000)) + random.Random(1).randbytes(150_000)


def tool(*command, input):
    return subprocess.run(command, input=input, capture_output=True, check=True).stdout


def lzma2(data):
    dictionary_of_64_kib = b"\x08"
    return dictionary_of_64_kib + tool("xz", "--format=raw", "--lzma2=dict=64KiB", input=data)


def flipped(data, index):
    return data[:index] + bytes([data[index] ^ 0x55]) + data[index + 1:]


@pytest.fixture
def stream(wine, build):
    def run(mode, data, piece=4096):
        result = wine.run(build.tests / "compression_probe.exe", mode, piece, input=data)
        return result.code, result.output
    return run


@pytest.mark.parametrize("data, piece", [(b"", 10), (DATA, 7), (DATA, 1_000_000)], ids=["empty", "pieces", "whole"])
def test_the_streams_agree_with_the_tools(stream, data, piece):
    packed = tool("bzip2", "-1", input=data)
    assert stream("bzip2", data, piece) == (0, packed)
    assert stream("bunzip2", packed, piece) == (END_OF_DATA, data)
    assert stream("unlzma2", lzma2(data), piece) == (PARTIAL_DATA, data)


def test_damaged_bzip2_fails(stream):
    packed = tool("bzip2", "-1", input=DATA)
    assert stream("bunzip2", packed + b"xy") == (TRAILING_DATA, DATA)
    for length in (0, len(packed) // 2, len(packed) - 1):
        assert stream("bunzip2", packed[:length])[0] == TRUNCATED_DATA
    for index in (0, 1000, len(packed) - 2):
        assert stream("bunzip2", flipped(packed, index))[0] == FAIL


def test_cut_lzma2_gives_a_short_count(stream):
    code, output = stream("unlzma2", lzma2(DATA)[:5000], piece=len(DATA))
    assert code == PARTIAL_DATA
    assert 0 < len(output) < len(DATA) and DATA.startswith(output)


def test_a_bad_lzma2_control_byte_is_no_normal_end(stream):
    packed = lzma2(DATA)
    assert stream("unlzma2", packed[:1] + b"\x03" + packed[2:]) == (DECODE_FAILED, b"")
    assert stream("unlzma2", packed[:-1] + b"\x03")[0] == DECODE_FAILED
