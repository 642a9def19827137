"""Language files from the Python writer, asked as the page asks."""

import base64
import gettext
import json
import re
import shutil
import struct
import zlib

import pytest

from tests.support.cases import damaged
from tests.support.timing import GROWTH_SIZE_RATIO, LINEAR_GROWTH_BOUND
from tests.support.translations import Site, grown_memory
from tools.languages import Language, plural, scramble_table
from tools.plural_rule import RuleError, compile_rule

pytestmark = pytest.mark.display

NOT_FOUND, NO_SUCH_LANGUAGE, NESTING, INVALID_ARGUMENT = 0xE0018E28, 0xE0018E29, 0xE001F400, 0xE0010002
BAD_TABLES = 0xE0018E30
ENGLISH, GERMAN, CZECH = 1033, 1031, 1029
AWKWARD = 'a "quote", a \\, a\ttab, a\nbreak, </script> and 😀'
TEXTS = {"Title": "Setup", "OnlyEnglish": "English", "Copied": "%n% of %all% || done", "Outer": "a $(@Title) $(@No) b",
         "Self": "$(@Self)", "Long": "x" * 300, "Huge": "y" * 70_000, "Überall": AWKWARD, "Broken": "%PF(2;\x1ea\x1eb\x1e)",
         "KivErrorCode_0x003d": "No file", "LngUntranslatedError": "Error %errcode%"}


def send(name, **members):
    return f"Lng.{name} {json.dumps(members)}"


def outcome(line):
    reply = json.loads(line)
    return reply.get("text"), reply["result"] & 0xFFFFFFFF


def site_of(wine, build, *languages):
    table = scramble_table(build)
    return Site(wine, build, {f"lng/{number}.lns": language.to_bytes(table if number % 2 == 0 else None)
                              for number, language in enumerate(languages)})


@pytest.fixture(scope="module")
def site(wine, build):
    return site_of(wine, build, Language(ENGLISH, {0: TEXTS}),
                   Language(GERMAN, {0: {"Title": "Einrichtung", "Both": "1"}, 99: {"Title": "99"}, 5: {"Five": "5"}}),
                   Language(GERMAN, {0: {"Both": "2"}}, type=2),
                   Language(CZECH, {0: {"Title": "Průvodce"}}, code_page=1250))


def test_tokens(site):
    cases = {"@Title": ("Setup", 0), "Plain": ("Plain", 0), "@Missing|%a%=1|": ("@Missing|%a%=1|", NOT_FOUND),
             "@Copied|%n%=3| %all% =1=2|x=y|": ("3 of 1=2 | done", 0), "@Outer": ("a Setup @No b", 0),
             "@Self": ("@Self", NESTING), "@Long": (TEXTS["Long"], 0), "@Huge": (TEXTS["Huge"], 0),
             "@Überall": (AWKWARD, 0), f"@{AWKWARD}": (f"@{AWKWARD}", NOT_FOUND)}
    replies = site.ask(*(send("Translate", token=token) for token in cases))
    assert [outcome(reply) for reply in replies] == list(cases.values())
    assert [json.loads(reply)["token"] for reply in replies] == list(cases)


def _many_parameters():
    """Texts of a page call's size: one name a hundred thousand times over, and fifty thousand names."""
    same = ("%x% " + "." * 96) * 4000 + "|%x%=y" * 100_000 + "|"
    body = "".join(f"%k{number}% " for number in range(0, 50_000, 2)).ljust(400_000, ".")
    distinct = body + "".join(f"|%k{number}%=v{number % 7}" for number in range(50_000)) + "|"
    return {same: same.split("|")[0].replace("%x%", "y"),
            distinct: re.sub(r"%k(\d+)%", lambda name: f"v{int(name[1]) % 7}", body)}


def test_a_page_calls_worth_of_parameters_is_filled(site):
    """What they cost as they grow, syntax_test.cpp measures."""
    for token, filled in _many_parameters().items():
        [reply] = site.ask(send("Translate", token=token))
        assert outcome(reply) == (filled, 0)


def test_the_fallback_chain(site):
    steps = [(send("ChangeLang", new_lang_id="0x407"), (None, 0)), (send("Translate", token="@Title"), ("Einrichtung", 0)),
             (send("Translate", token="@Both"), ("2", 0)), (send("Translate", token="@OnlyEnglish"), ("English", 0)),
             (send("Translate", token="@Five"), ("@Five", NOT_FOUND)),
             ("Section 240", None), (send("Translate", token="@Title"), ("99", 0)),
             ("Section 5", None), (send("Translate", token="@Title"), ("Einrichtung", 0)),
             (send("ChangeLang", new_lang_id=1036), (None, NO_SUCH_LANGUAGE)),
             (send("ChangeLang", new_lang_id=-1), (None, INVALID_ARGUMENT)), (send("Translate", token="@Five"), ("5", 0)),
             (send("ChangeLang", new_lang_id=CZECH), (None, 0)), (send("Translate", token="@Title"), ("Pruvodce", 0)),
             (send("ChangeLang"), (None, 0)), ('lng.translate {"token":"@Title"}', ("Setup", 0)),
             ("Lng.Translate [1]", ("", 0xE0010045)),
             (send("TranslatePluralForm", token="@Broken", number=1), (TEXTS["Broken"], INVALID_ARGUMENT))]
    replies = site.ask(*(request for request, _ in steps))
    assert [outcome(reply) if reply else None for reply in replies] == [expected for _, expected in steps]


def test_error_texts_menus_and_windows(site):
    assert site.ask("Error 61", "Error 69", "Menu @Title", "Menu @No") == [
        "No file", "Error 0x0045", "0 Setup 0 Setup", "e0018e35 @No e0018e34 @No"]


def test_plural_rules_agree_with_gettext(wine, build):
    rules = [(1, "0"), (2, "n > 1"), (3, "(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2"),
             (3, "n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2"),
             (6, "n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5")]
    numbers = [*range(125), 0xFFFFFFFF]
    site = site_of(wine, build, *(Language(number, {0: {"N": f"<{plural(map(str, range(count)))}>"}}, count, rule)
                                  for number, (count, rule) in enumerate(rules, 1)))
    for number, (_, rule) in enumerate(rules, 1):
        replies = site.ask(send("ChangeLang", new_lang_id=number),
                           *(send("TranslatePluralForm", token="@N", number=n) for n in numbers))
        assert [outcome(reply) for reply in replies[1:]] == [(f"<{gettext.c2py(rule)(n)}>", 0) for n in numbers], rule


# Rules that C reads otherwise, or that fail for some n, and rules that the interface cannot read.
MIRRORED_RULES = ["10 - 3 - 2 == n ? 3 : 0", "n % 10 % 3", "n > 2 > 0", "n == 1 == 0 ? 1 : 2", "n % 3 - 1",
                  "n % (n - 1)", "n && 2 || 0", "n ? n % 4 : 3", "n - 4294967295 - 4294967295 < n",
                  "(" * 100 + "n % 4" + ")" * 100, "1 + " * 99 + "n < 9", "(" * 101 + "n" + ")" * 101,
                  "1 + " * 101 + "n", "(n", "n ? 1", "n * 2", "01", "4294967296", "4294967295 + n < 5", "", "n;"]


def test_the_packer_reads_plural_rules_as_the_interface_does(wine, build):
    """tools/plural_rule.py refuses the rules that the interface cannot load, and picks the same forms."""
    count, numbers = 4, [*range(30), 0xFFFFFFFF]
    site = site_of(wine, build, *(Language(number, {0: {"N": f"<{plural(map(str, range(count)))}>"}}, count, rule)
                                  for number, rule in enumerate(MIRRORED_RULES, 1)))

    def packer_form(rule, n):
        try:
            form = compile_rule(rule).evaluate(n)
        except RuleError:
            return None
        return form if 0 <= form < count else None

    for number, rule in enumerate(MIRRORED_RULES, 1):
        loaded, *replies = site.ask(send("ChangeLang", new_lang_id=number),
                                    *(send("TranslatePluralForm", token="@N", number=n) for n in numbers))
        try:
            compile_rule(rule)
        except RuleError:
            assert outcome(loaded) == (None, NO_SUCH_LANGUAGE), rule
            continue
        assert outcome(loaded) == (None, 0), rule
        interface = [int(text.strip("<>")) if result == 0 else None for text, result in map(outcome, replies)]
        assert interface == [packer_form(rule, n) for n in numbers], rule


def test_every_cut_of_a_file_fails_and_no_damage_crashes(wine, site):
    whole = Language(ENGLISH, {0: {"Title": "Setup"}}).to_bytes()
    files = [whole, *(whole[:length] for length in range(len(whole))), *damaged(whole, 300)]
    for number, content in enumerate(files):
        (site.folder / f"{number}.lng").write_bytes(content)
    answers = site.ask(*(f"Load {wine.name(site.folder / f'{number}.lng')}" for number in range(len(files))))
    assert answers[0] == "0 0"
    assert not [answer for answer in answers[1:len(whole) + 1] if answer.startswith("0 ")]
    assert "0 e0010045" in answers


@pytest.mark.parametrize("name, file, result", [("own.dll", "own.dll", "0"), ("", "KIVUIRESa.DLL", "0"),
                                                ("..\\own.dll", "../own.dll", "e0018e33")])
def test_resource_libraries_are_only_data_and_only_beside_the_languages(wine, build, name, file, result):
    site = site_of(wine, build, Language(ENGLISH, {0: {}}, libraries={0: name}))
    site.ask()
    shutil.copy(build.tests / "resource_library.dll", next(site.folder.glob("KivSetup_*/lng")) / file)
    version_resource = 16
    assert site.ask(f"Resource {version_resource}") == [result]



def grown(file, size, blocks=None):
    """The file made `size` bytes long by zeros that its string block claims, or with the blocks (index size, offset,
    string size, offset) given, its header's CRC mended."""
    data = bytearray(file + bytes(size - len(file)))
    index_size, index_at, _, strings_at = struct.unpack_from("<4I", data, 0x24)
    struct.pack_into("<4I", data, 0x24, *(blocks or (index_size, index_at, size - strings_at, strings_at)))
    struct.pack_into("<I", data, 0x48, zlib.crc32(data[:0x48]))
    return bytes(data)


def test_a_language_file_above_the_limit_is_neither_unpacked_nor_read(wine, build):
    limit = int(build.settings["KIV_LANGUAGE_FILE_LIMIT"])
    small = Language(ENGLISH, {0: {"Title": "Setup"}}).to_bytes()
    above = grown(small, limit + 1)
    # As small in its zip file as the file was in the setup.
    refused = Site(wine, build, {"a.html": b"", "lng/en.lns": above}, checked=False)
    assert refused.zip.stat().st_size < limit // 100
    assert refused.run().code == BAD_TABLES
    assert not list(refused.folder.glob("KivSetup_*/lng/*"))

    site = Site(wine, build, {"a.html": b"$(@Title)", "lng/en.lns": grown(small, limit)})
    files = {"above": above, "whole": grown(small, limit, (limit, 0, limit, 0))}
    for name, content in files.items():
        (site.folder / f"{name}.lng").write_bytes(content)
    before, above_limit, whole, after, page = site.ask(
        "Memory -", *(f"Load {wine.name(site.folder / f'{name}.lng')}" for name in files), "Memory -",
        "Get http://host.invalid/a.html")
    assert above_limit == f"{BAD_TABLES:x} {0xE0018E2D:x}"
    assert whole.startswith("0 ")
    # Both blocks are the whole file, which is read once.
    assert grown_memory(before, after) < limit * 3 // 2
    assert page.split(" ")[:2] == ["0", "text/html"] and base64.b64decode(page.split(" ")[2]) == b"Setup\r\n"


def test_language_files_above_their_total_limit_are_refused(wine, build):
    limit = int(build.settings["KIV_LANGUAGE_FILE_LIMIT"])
    total = int(build.settings["KIV_LANGUAGE_FILES_TOTAL_LIMIT"])
    largest = grown(Language(ENGLISH, {0: {"Title": "Setup"}}).to_bytes(), limit)
    count = total // limit + 1
    entries = {"a.html": b"", **{f"lng/l{number}.lns": largest for number in range(count)}}
    refused = Site(wine, build, entries, checked=False)
    assert refused.run().code == BAD_TABLES
    assert sum(file.stat().st_size for file in refused.folder.glob("KivSetup_*/lng/*")) <= total


def test_a_text_is_bounded_as_it_grows_through_named_texts_and_parameters(wine, build):
    limit = int(build.settings["KIV_TRANSLATED_TEXT_LIMIT"])
    too_large = 0xE0010186
    value = "v" * 200
    texts = {"Inner": "x" * 1_000_000, "Outer": "$(@Inner)" * 100, "Many": "%p%" * 1_000_000,
             "Part": "y" * (limit // 50), "Fits": "$(@Part)" * 50, "Few": "%p%" * (limit // 200)}
    site = Site(wine, build, {"lng/en.lns": Language(ENGLISH, {0: texts}).to_bytes(),
                              "fits.html": b"<p>$(@Fits)</p>", "over.html": b"<p>$(@Outer)</p>",
                              "many.html": b"$(@Fits)\n" * 17})
    tokens = ["@Outer", f"@Many|%p%={value}|", "@Fits", f"@Few|%p%={value}|"]
    before, *replies, after = site.ask("Memory -", *(send("Translate", token=token) for token in tokens), "Memory -")
    assert [outcome(reply) for reply in replies] == [
        ("@Outer", too_large), (tokens[1], too_large), (texts["Part"] * 50, 0), (value * (limit // 200), 0)]
    # Nothing near the hundred million characters that the two refused texts would have come to.
    assert grown_memory(before, after) < 32 * limit

    pages = site.ask(*(f"Get http://host.invalid/{name}.html" for name in ("fits", "over", "many")))
    assert base64.b64decode(pages[0].split(" ")[2]) == f"<p>{texts['Part'] * 50}</p>\r\n".encode()
    # One text that would pass its own limit, and texts that together pass the page's.
    assert [page.split(" ")[0] for page in pages[1:]] == [f"{too_large:x}"] * 2


def test_listing_the_languages_grows_with_their_number(wine, site):
    """Each language once, however many files it has, in time that grows with the number of files."""
    folders = []
    for count in (500, 2_000):
        folders.append(site.folder / f"languages_{count}")
        folders[-1].mkdir()
        files = [Language(number, {0: {"Title": str(number)}}) for number in range(1, count + 1)]
        files += [Language(number, {0: {"Title": "more"}}, type=2) for number in range(1, count + 1, 10)]
        for number, language in enumerate(files):
            (folders[-1] / f"{number}.lns").write_bytes(language.to_bytes())
    assert site.ask(f"Languages {wine.name(folders[0])}|{wine.name(folders[1])}") == ["0 500 2000 1"]


def test_texts_are_looked_up_in_time_that_the_files_of_their_language_bound(wine, site):
    """As many lookups as languages, in the first of them: one that passed every file of every language would cost
    their square."""
    folders = []
    for count in (64 * GROWTH_SIZE_RATIO ** step for step in range(4)):
        folders.append(site.folder / f"lookups_{count}")
        folders[-1].mkdir()
        for number in range(1, count + 1):
            (folders[-1] / f"{number}.lns").write_bytes(Language(number, {0: {"Title": str(number)}}).to_bytes())
    result, *ratios = site.ask(f"Lookups {'|'.join(wine.name(folder) for folder in folders)}")[0].split(" ")
    assert result == "0" and len(ratios) == 3
    assert all(int(ratio) < LINEAR_GROWTH_BOUND * 100 for ratio in ratios), ratios
