"""Hashes, encodings, JSON and dates, judged by Python's own libraries."""

import base64
import datetime
import email.utils
import hashlib
import itertools
import json
import random
import zlib

import pytest

INVALID_DATA = 0xE0010045
ALREADY_EXISTS = 0xE001004F
ANSI, ANSI_OR_LATIN1, OEM = 0, 1, 2
CHARSETS = {1: "latin-1", 2: "utf-7", 3: "utf-8", 4: "utf-16-le"}


def asker(prefix, build, **options):
    """Gives a function that answers each (operation, number, bytes) with bytes, or with the code of the failure."""

    def ask(requests):
        lines = [f"{name} {number} x{data.hex()}\n" for name, number, data in requests]
        result = prefix.run(build.tests / "values_probe.exe", input="".join(lines).encode(), **options)
        answers = [line.split() for line in result.text.splitlines()]
        assert (result.code, len(answers)) == (0, len(lines))
        return [int(code) or bytes.fromhex(data[1:]) for code, data in answers]

    return ask


@pytest.fixture
def ask(wine, build):
    return asker(wine, build)


@pytest.fixture
def rng():
    return random.Random(1)


def wide(text):
    return text.encode("utf-16-le", "surrogatepass")


def random_text(rng, length):
    ranges = [(0, 0x7F), (0x20, 0x7E), (0x80, 0xFF), (0x100, 0xD7FF), (0xE000, 0xFFFF), (0x10000, 0x10FFFF)]
    bounds = (rng.choice(ranges) for _ in range(length))
    return "".join(chr(rng.choice([low, high, rng.randint(low, high)])) for low, high in bounds)


@pytest.mark.parametrize("name", ["md5", "sha1", "sha256", "crc32"])
def test_digests_of_every_length_and_piece_size(ask, rng, name):
    def judge(data):
        return zlib.crc32(data).to_bytes(4, "little") if name == "crc32" else hashlib.new(name, data).digest()

    messages = [rng.randbytes(size) for size in [*range(131), 20_000]]
    requests = [(name, piece, data) for data in messages for piece in (1, 63, 64, 65, 1 << 20)]
    assert ask(requests) == [judge(data) for _, _, data in requests]


def test_every_converter(ask, rng):
    texts = [random_text(rng, length) for length in range(60)]
    cases = [
        (source, target, text.encode(CHARSETS[source], "replace"))
        for source, target, text in itertools.product(CHARSETS, CHARSETS, texts)
    ]
    answers = ask(("convert", source * 10 + target, data) for source, target, data in cases)
    for (source, target, data), answer in zip(cases, answers):
        expected = data.decode(CHARSETS[source]).encode(CHARSETS[target], "replace")
        # UTF-7 has many spellings of one text.
        assert answer.decode(CHARSETS[target]) == expected.decode(CHARSETS[target]), (source, target, data)


@pytest.mark.parametrize("locale, sample", [("C.UTF-8", "aé£"), ("ja_JP.UTF-8", "a日本語ｱ")])
def test_system_code_pages_with_long_texts(fresh_wine, build, locale, sample):
    ask = asker(fresh_wine, build, env={"LC_ALL": locale})
    texts = ["", sample, sample[1] * 40_000, "a" + sample[1] * 40_000]
    for encoding in (ANSI, OEM):
        codec = "cp%d" % int.from_bytes(ask([("code_page", encoding, b"")])[0], "little")
        assert ask(("narrow", encoding, wide(text)) for text in texts) == [text.encode(codec) for text in texts]
        assert ask(("widen", encoding, text.encode(codec)) for text in texts) == [wide(text) for text in texts]


def test_one_encoding_reads_ansi_and_writes_latin1(ask):
    as_ansi, read, written = ask(
        [("widen", ANSI, b"\x80"), ("widen", ANSI_OR_LATIN1, b"\x80"), ("narrow", ANSI_OR_LATIN1, wide("é€"))]
    )
    assert read == as_ansi != wide("\x80")
    assert written == b"\xe9?"


def test_base64(ask, rng):
    messages = [rng.randbytes(size) for size in [*range(10), 1000]]
    encoded = [wide(">" + base64.b64encode(data).decode()) for data in messages]
    assert ask(("encode_base64", 0, data) for data in messages) == encoded
    assert ask(("decode_base64", 0, base64.encodebytes(data)) for data in messages) == messages


def random_object(rng, depth):
    names = sorted({random_text(rng, rng.randrange(4)) for _ in range(rng.randrange(6))}, key=wide)
    return {name: random_value(rng, depth - 1) for name in names}


def random_value(rng, depth):
    makers = [
        lambda: rng.choice([None, True, False]),
        lambda: rng.randint(-(10**25), 10**25) // 10 ** rng.randrange(26),
        lambda: rng.uniform(-1, 1) * 10.0 ** rng.randint(-30, 30),
        lambda: random_text(rng, rng.randrange(30)) + rng.choice(['"', "\\", "/", "\b\f\n\r\t", "\ud800"]),
        lambda: [random_value(rng, depth - 1) for _ in range(rng.randrange(5))],
        lambda: random_object(rng, depth),
    ]
    return rng.choice(makers if depth > 0 else makers[:-2])()


def test_json_is_rewritten_as_python_writes_it(ask, rng):
    documents = [random_object(rng, 4) for _ in range(200)]
    expected = [wide(json.dumps(document, ensure_ascii=False, separators=(",", ":"))) for document in documents]
    for style in ({"indent": "\t", "sort_keys": True}, {"ensure_ascii": False}):
        assert ask(("json", 0, wide(json.dumps(document, **style))) for document in documents) == expected


def test_damaged_json_is_refused_when_python_refuses_it(ask):
    def judge(text):
        try:
            return json.loads(text)
        except ValueError:
            return INVALID_DATA

    whole = r'{"a":[-0,10.5e+3,true,null],"bc":{"de":"\u00E9\/\n","":false}}'
    texts = [whole[:cut] for cut in range(len(whole))]
    texts += [whole[:at] + new + whole[at + 1 :] for at in range(len(whole)) for new in ["", *' 0.e-+"\\:[]}x']]
    answers = ask(("json", 0, wide(text)) for text in texts)
    for text, answer in zip(texts, answers):
        assert (answer if answer == INVALID_DATA else json.loads(answer.decode("utf-16-le"))) == judge(text), text


def test_json_where_it_differs_from_python(ask, build):
    def nested(depth):
        return '{"a":' + "[" * (depth - 1) + "]" * (depth - 1) + "}"

    deepest = int(build.settings["KIV_JSON_MAX_DEPTH"])

    cases = {
        '\v\f{"a":[1,2,],}\r\n': wide('{"a":[1,2]}'),
        '{"a":"\n\0","b":[1.50,-0,1E+2]}': wide(r'{"a":"\n\u0000","b":[1.50,-0,1E+2]}'),
        '{"a":1,"\\u0061":2}': ALREADY_EXISTS,
        "[1]": INVALID_DATA,
        "{,}": INVALID_DATA,
        '{"a":[,]}': INVALID_DATA,
        '{"a":NaN}': INVALID_DATA,
        "\ufeff{}": INVALID_DATA,
        nested(deepest): wide(nested(deepest)),
        nested(deepest + 1): INVALID_DATA,
        '{"a":' * 50_000: INVALID_DATA,
    }
    assert ask(("json", 0, wide(text)) for text in cases) == list(cases.values())


def large_documents(size, deepest):
    """Documents of about `size` bytes: the shapes of the package description, and those that cost most per byte, the
    last of them arrays nested as deep as the reader takes them (the document and its member are the first two)."""
    component = {"comp_id": "component", "build_number": 12345, "files": ["bin\\file.dll", "a.exe", "readme.txt"]}
    products = [{"name": f"product{index}", "components": [component] * 20} for index in range(size // 2000)]
    params = [{"install": "notes,runtime", f"notes.p{index}": "value", "mode": "offline"} for index in range(size // 70)]
    names = (f"{index:x}" for index in itertools.count(0x100))
    documents = {
        "zeros": {"a": [0] * (size // 2)},
        "package.cfg": {"data_version": 1, "products": products},
        "products.cfg": {"data_version": 1, "params": params},
        "numbers": {"a": [100] * (size // 4)},
        "members": {next(names): 0 for _ in range(size // 8)},
        "arrays": {"a": [[]] * (size // 3)},
        "objects": {"a": [{}] * (size // 3)},
        "nested": {"a": [[[]]] * (size // 5)},
    }
    texts = {name: json.dumps(document, separators=(",", ":")) for name, document in documents.items()}
    chain = "[" * (deepest - 2) + "]" * (deepest - 2)
    texts["deep"] = '{"a":[' + ",".join([chain] * (size // (len(chain) + 1))) + "]}"
    return texts


# What reading takes at its peak for each byte of a document (docs/security.md), the heap's own waste counted.
JSON_MEMORY_MULTIPLES = {"zeros": 8, "package.cfg": 8, "products.cfg": 8, "numbers": 12, "members": 12, "arrays": 16,
                         "objects": 16, "nested": 22, "deep": 30}


@pytest.mark.parametrize("name", JSON_MEMORY_MULTIPLES)
def test_json_takes_a_small_multiple_of_its_size(wine, build, tmp_path, name):
    text = large_documents(10 << 20, int(build.settings["KIV_JSON_MAX_DEPTH"]))[name]
    path = tmp_path / "document.json"
    path.write_text(text)
    [grown] = asker(wine, build)([("json_peak", 0, wide(wine.name(path)))])
    multiple = int.from_bytes(grown, "little") / len(text)
    assert multiple <= JSON_MEMORY_MULTIPLES[name], multiple


@pytest.mark.parametrize("zone, offset", [("WEST+03:30", "-03:30"), ("WEST+00:30", "-00:30")])
def test_dates(fresh_wine, build, rng, zone, offset):
    ask = asker(fresh_wine, build, env={"TZ": zone})
    pattern = "%Y%m%d %H%M%S %a %b"
    epoch = datetime.datetime(1601, 1, 1, tzinfo=datetime.timezone.utc)

    def ticks(*fields):
        return (datetime.datetime(*fields, tzinfo=epoch.tzinfo) - epoch) // datetime.timedelta(microseconds=1) * 10

    def judge(file_time):
        time = epoch + datetime.timedelta(microseconds=file_time // 10)
        iso = f"{time:%Y-%m-%dT%H:%M:%S}"
        log = f"{time:%Y-%m-%d %H:%M:%S},{time.microsecond // 1000:03}"
        return f"{iso}Z|{email.utils.format_datetime(time)}|{log}|{iso}{offset}|{time:{pattern}}|{file_time}"

    times = [ticks(1970, 1, 1), ticks(2000, 3, 1) - 1, ticks(2100, 3, 1) - 1]
    times += [rng.randrange(ticks(1970, 1, 1), ticks(9999, 12, 31)) for _ in range(300)]
    answers = ask(("time", file_time, wide(pattern + "\0")) for file_time in times)
    assert [answer.decode("utf-16-le") for answer in answers] == [judge(file_time) for file_time in times]
