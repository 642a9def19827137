"""The regular expressions, judged by Python's re on the syntax that the two share."""

import itertools
import random
import re

FLAGS = re.ASCII | re.IGNORECASE | re.DOTALL | re.MULTILINE
ATOMS = ["a", "a", "b", "B", "ab", ".", "[ab]", "[^a]", "[A-b]", "[]a-]", r"[\d\n]", r"\w", r"\W", r"\s", r"\D", r"\x61"]
ASSERTIONS = ["^", "$", r"\b", r"\A"]
QUANTIFIERS = ["*", "+", "?", "{0}", "{2}", "{1,}", "{,2}", "{1,3}", "{0,0}"]


def expected(pattern, text):
    match = re.fullmatch(pattern, text.replace("~", "\n"), FLAGS)
    if not match:
        return "no"
    return " ".join(["yes", *(str(end) for span in match.regs[1:] for end in span)])


def assert_agrees(wine, build, cases):
    lines = "".join(f"{pattern}\n{text}\n" for pattern, text in cases)
    answers = wine.run(build.tests / "regex_probe.exe", input=lines.encode()).check().text.splitlines()
    wanted = [expected(*case) for case in cases]
    assert len(answers) == len(cases)
    assert [row for row in zip(cases, answers, wanted) if row[1] != row[2]][:10] == []
    assert 50 < wanted.count("no") < len(cases) - 50, "the cases must show both outcomes"


def all_texts(letters, longest):
    return ["".join(text) for length in range(longest + 1) for text in itertools.product(letters, repeat=length)]


def random_pattern(rng, depth):
    def item():
        if rng.random() < 0.1:
            return rng.choice(ASSERTIONS)
        atom = rng.choice(ATOMS)
        if depth and rng.random() < 0.4:
            atom = rng.choice(["(", "(", "(?:", "(?:", "(?=", "(?!"]) + random_pattern(rng, depth - 1) + ")"
        return atom + (rng.choice(QUANTIFIERS) + rng.choice(["", "", "?"]) if rng.random() < 0.5 else "")

    return "|".join("".join(item() for _ in range(rng.randint(0, 3))) for _ in range(rng.choice([1, 1, 2, 3])))


def test_random_patterns_match_the_same_texts_with_the_same_groups(wine, build):
    rng = random.Random(1)
    texts = all_texts("ab", 4) + all_texts("aB1 ~", 2)
    patterns = [random_pattern(rng, 2) for _ in range(1500)]
    assert_agrees(wine, build, [(pattern, text) for pattern in patterns for text in rng.sample(texts, 20)])


def test_back_references_possessive_repeats_and_empty_loops(wine, build):
    patterns = [r"(a*)b\1", r"(a|ab)(c|b)+\2?\1", r"(.)(.)\2\1", "a*+a", "a*+b", "a?+a{1,2}+.", "(?:ab|a)++b?", "(?:a|b){2}+c*",
                "(a*)*", "(a*)+b", "(a*?)*?c", "(|a)+", "(?:)*a", "(?:a?){3}b", "(?:a*)*+b", "a{0}b", "(a){0}b"]
    assert_agrees(wine, build, list(itertools.product(patterns, all_texts("abc", 4))))


def test_a_pattern_for_windows_paths(wine, build):
    part = r'[^\\/:*?"<>|\r\n]'
    pattern = rf"(?:(?:(?:[\-]?\b[a-z]:|\\\\[a-z0-9_.$]+)\\|\\?{part}+\\?)(?:{part}+\\)*{part}*)"
    texts = all_texts('C:\\"', 6) + [r"c:\Program Files\Kiv", "C:\\" + "a\\" * 98, "C:\\" + "a\\" * 98 + "|", "C:\\a~b"]
    assert_agrees(wine, build, [(pattern, text) for text in texts])
