"""Writes the interface's language files (.lns) from gettext's .po files.

A message's id is its token, without the "@". A number as its context puts it into that section. The header names the
Windows language id as "X-Language-Id", and the plural rule as "Plural-Forms".
"""

import argparse
import dataclasses
import re
import struct
import zlib
from pathlib import Path

from tools.plural_rule import RuleError, compile_rule
from tools.workbench.tree import BuildTree

ANSI = "cp1252"
HEADER_SIZE = 76
NAME_WIDTH = 13
FORM_SEPARATOR = "\x1e"


def plural(forms):
    """The text that stands for the form which goes with the first number."""
    return "%PF(1;" + FORM_SEPARATOR.join(["", *forms, ")"])


def _string_record(text):
    data = text.encode()
    if len(data) < 0xFE:
        return bytes([len(data)]) + data
    return (struct.pack("<BH", 0xFE, len(data)) if len(data) <= 0xFFFF else struct.pack("<BI", 0xFF, len(data))) + data


def _index_by_hash(texts):
    hashed = {zlib.crc32(name.encode()): text for name, text in texts.items()}
    if len(hashed) != len(texts):
        raise ValueError("two token names of one section have the same CRC-32: rename one")
    return sorted(hashed.items())


@dataclasses.dataclass
class Language:
    id: int
    sections: dict  # by number: the texts by their token names
    form_count: int = 2
    plural_rule: str = "n != 1"
    type: int = 1
    code_page: int = 65001  # With 1250 or 1252, accents are dropped on systems that have another code page.
    libraries: dict = dataclasses.field(default_factory=dict)  # by section number: its resource library's file name

    def to_bytes(self, scramble_table=None):
        def scrambled(data):
            if not scramble_table:
                return data
            key = (scramble_table * (len(data) // len(scramble_table) + 1))[:len(data)]
            return (int.from_bytes(data, "little") ^ int.from_bytes(key, "little")).to_bytes(len(data), "little")

        entry = struct.Struct(f"<III{NAME_WIDTH}s")
        rule = self.plural_rule.encode(ANSI)
        rule_at = HEADER_SIZE + entry.size * len(self.sections)
        padding = bytes(-(rule_at + len(rule)) % 4)
        index_at = rule_at + len(rule) + len(padding)

        # Pieces are gathered and joined once, so that packing takes time in proportion to the texts.
        table, index, strings = [], [], []
        index_size = strings_size = 0
        for number, texts in self.sections.items():
            library = self.libraries.get(number, "").encode(ANSI)
            table.append(entry.pack(self.id << 16 | number, len(texts), index_at + index_size, library))
            for name_hash, text in _index_by_hash(texts):
                index.append(struct.pack("<II", name_hash, strings_size))
                index_size += 8
                strings.append(scrambled(_string_record(text)))
                strings_size += len(strings[-1])

        tables = scrambled(b"".join(table)) + scrambled(rule)
        header = struct.pack("<18I", 0x01084D4C, HEADER_SIZE, self.type, bool(scramble_table), self.code_page, 0,
                             len(self.sections), NAME_WIDTH, 0, index_size, index_at, strings_size,
                             index_at + index_size, self.form_count, rule_at, len(rule), len(tables), zlib.crc32(tables))
        return b"".join([header, struct.pack("<I", zlib.crc32(header)), tables, padding, *index, *strings])


class LanguageFileError(ValueError):
    """A fault of a .po file, with its file and line in front: "pl.po:12: ..."."""


# The escapes of a C string, which gettext's texts use.
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')
ESCAPE = re.compile(r"\\(?:([0-7]{1,3})|x([0-9A-Fa-f]{1,2})|(.))")
KEYWORD = re.compile(r"msgctxt|msgid|msgid_plural|msgstr|msgstr\[(\d+)\]")
HIGHEST_LANGUAGE_ID = 0xFFFF
HIGHEST_SECTION = 0xFFFF
HIGHEST_FORM_COUNT = 0xFFFFFFFF  # The file's field has 32 bits.
# The numbers for which a plural rule must give a form: those that a page meets.
RULE_CHECKED_UP_TO = 1000


def _unquoted(text, fail):
    if not (quoted := QUOTED.fullmatch(text)):
        fail("a text must stand in double quotes, with \\\" for a quote and \\\\ for a backslash inside it")

    def unescaped(escape):
        octal, hexadecimal, other = escape.groups()
        if octal or hexadecimal:
            return chr(int(octal, 8) if octal else int(hexadecimal, 16))
        if other not in ESCAPES:
            fail(f"\\{other} is no escape: write \\\\ for a backslash")
        return ESCAPES[other]

    return ESCAPE.sub(unescaped, quoted.group(1))


@dataclasses.dataclass
class _Message:
    line: int  # where it begins
    texts: dict = dataclasses.field(default_factory=dict)  # by keyword
    fuzzy: bool = False


def _joined(message):
    """The message with each text joined from its lines once, as adding to a text line by line would copy it each time."""
    message.texts = {keyword: "".join(lines) for keyword, lines in message.texts.items()}
    return message


def _po_messages(text, fail):
    """Each message with the line where it begins; `fail(line, error)` raises."""
    message, keyword = None, None
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line:
            if message:
                yield _joined(message)
            message, keyword = None, None
            continue
        if message is None:
            message = _Message(number)
        if line.startswith("#"):
            message.fuzzy |= bool(re.match(r"#,.*\bfuzzy\b", line))
            continue
        if not line.startswith('"'):
            keyword, line = (line.split(None, 1) + [""])[:2]
            if not KEYWORD.fullmatch(keyword):
                fail(number, f"{keyword} is not a keyword of a message: msgctxt, msgid, msgid_plural, msgstr or "
                             f"msgstr[N]")
            if keyword in message.texts:
                fail(number, f"the message that begins at line {message.line} has two {keyword}")
            message.texts[keyword] = []
        elif keyword is None:
            fail(number, "a text belongs after a keyword, such as msgstr")
        message.texts[keyword].append(_unquoted(line.strip(), lambda error: fail(number, error)))
    if message:
        yield _joined(message)


def _plural_forms(header, fail):
    """The number of forms and the rule, checked as the interface would compute them."""
    if "Plural-Forms" not in header:
        fail("the header has no Plural-Forms, such as \"Plural-Forms: nplurals=2; plural=n != 1;\\n\"")
    forms = re.fullmatch(r"\s*nplurals\s*=\s*([0-9]+)\s*;\s*plural\s*=(.*?);?\s*", header["Plural-Forms"])
    if not forms or not 1 <= int(forms.group(1)) <= HIGHEST_FORM_COUNT:
        fail(f"Plural-Forms must read \"nplurals=COUNT; plural=RULE;\" with a COUNT from 1 to {HIGHEST_FORM_COUNT}, "
             f"not \"{header['Plural-Forms']}\"")
    count, rule = int(forms.group(1)), forms.group(2).strip()
    try:
        compiled = compile_rule(rule)
    except RuleError as error:
        fail(f'Plural-Forms: the plural rule "{rule}" cannot be read: {error}')
    for n in range(RULE_CHECKED_UP_TO + 1):
        try:
            form = compiled.evaluate(n)
        except RuleError as error:
            fail(f'Plural-Forms: the plural rule "{rule}" fails: {error}')
        if not 0 <= form < count:
            fail(f'Plural-Forms: the plural rule "{rule}" gives the form {form} for n = {n}, but nplurals={count} '
                 f"has only the forms 0 to {count - 1}")
    return count, rule


def _header(message, fail):
    """`fail(field, error)` raises."""
    fields = {}
    for line in message.texts.get("msgstr", "").splitlines():
        name, colon, value = line.partition(":")
        if colon:
            fields[name.strip()] = value.strip()
    given = fields.get("X-Language-Id", "")
    # Decimal, with or without zeros in front, or hexadecimal after 0x.
    number = 0
    if re.fullmatch(r"0[xX][0-9A-Fa-f]+", given):
        number = int(given, 16)
    elif re.fullmatch(r"[0-9]+", given):
        number = int(given)
    if not 0 < number <= HIGHEST_LANGUAGE_ID:
        fail("X-Language-Id", "the header needs X-Language-Id, Windows' number of the language, such as "
                              "\"X-Language-Id: 1033\\n\"")
    return number, *_plural_forms(fields, lambda error: fail("Plural-Forms", error))


def read_po(path):
    """The language of a .po file, or LanguageFileError for what the interface would not read as meant."""
    path = Path(path)

    def fail(line, error):
        raise LanguageFileError(f"{path}:{line}: {error}")

    try:
        text = path.read_text(encoding="utf-8-sig")
    except UnicodeDecodeError as error:
        fail(error.object.count(b"\n", 0, error.start) + 1, "the file is not UTF-8")
    messages = [message for message in _po_messages(text, fail) if message.texts]
    if not messages or messages[0].texts.get("msgid") != "":
        fail(messages[0].line if messages else 1, 'the file begins with its header: msgid "" and msgstr "..."')
    header, *messages = messages

    def fail_in_header(field, error):
        """At the field's line, if the header has it, else at the header's."""
        lines = enumerate(text.splitlines()[header.line - 1:], header.line)
        fail(next((number for number, line in lines if f'"{field}:' in line), header.line), error)

    language_id, count, rule = _header(header, fail_in_header)
    language = Language(language_id, {0: {}}, count, rule)
    tokens = {}  # by their sections and hashes, which the setup looks them up by
    for message in messages:
        _add(language, message, tokens, lambda error, line=message.line: fail(line, error))
    return language


def _has_single_bar(text):
    """Whether a bar stands alone, as a text's parameters begin, when "||" stand for one bar."""
    bar = text.find("|")
    while bar != -1 and text.startswith("||", bar):
        bar = text.find("|", bar + 2)
    return bar != -1


def _add(language, message, tokens, fail):
    texts, count = message.texts, language.form_count
    if not texts.get("msgid"):
        fail("a message needs a msgid that is not empty: its token")
    if message.fuzzy:
        return
    if "msgid_plural" in texts:
        given = sorted(int(keyword[7:-1]) for keyword in texts if keyword.startswith("msgstr["))
        if "msgstr" in texts or given != list(range(count)):
            fail(f"the plural text {texts['msgid']} needs msgstr[0] to msgstr[{count - 1}], as the header says "
                 f"nplurals={count}")
        forms = [texts[f"msgstr[{index}]"] for index in range(count)]
        if any(FORM_SEPARATOR in form for form in forms):
            fail(f"the plural text {texts['msgid']} holds the character \\x1e, which the setup reads as the end of a "
                 f"form")
    elif "msgstr" not in texts or any(keyword.startswith("msgstr[") for keyword in texts):
        fail(f"the text {texts['msgid']} needs one msgstr; msgstr[N] belong to a text with msgid_plural")
    else:
        forms = [texts["msgstr"]]
    if any(_has_single_bar(form) for form in forms):
        fail(f"the text {texts['msgid']} holds a single |, where the setup ends a text and reads parameters: write || "
             f"for a bar")
    context = texts.get("msgctxt", "0")
    if not context.isdecimal() or int(context) > HIGHEST_SECTION:
        fail(f'msgctxt "{context}" is no section: a number from 0 to {HIGHEST_SECTION}')
    section = language.sections.setdefault(int(context), {})
    if texts["msgid"] in section:
        fail(f"the token {texts['msgid']} is translated twice")
    key = int(context), zlib.crc32(texts["msgid"].encode())
    if tokens.setdefault(key, texts["msgid"]) != texts["msgid"]:
        fail(f"the tokens {tokens[key]} and {texts['msgid']} have the same CRC-32, by which the setup looks them up: "
             f"rename one")
    if all(forms):  # An empty text is one that is not translated yet.
        section[texts["msgid"]] = plural(forms) if "msgid_plural" in texts else forms[0]


def scramble_table(build):
    return bytes.fromhex(build.settings["KIV_LANGUAGE_SCRAMBLE_TABLE"])


def file_bytes(source, language, build):
    """The language file of a build, or LanguageFileError where the setup would refuse one so large."""
    data = language.to_bytes(scramble_table(build))
    if len(data) > (limit := int(build.settings["KIV_LANGUAGE_FILE_LIMIT"])):
        raise LanguageFileError(f"{source}: its language file would hold {len(data):,} bytes, and the setup reads none "
                                f"of more than {limit:,}: move texts to another section's resource library or shorten "
                                f"them")
    return data


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("source", type=Path, help="the .po file")
    parser.add_argument("target", type=Path, help="the .lns file")
    options = parser.parse_args()
    try:
        language = read_po(options.source)
        options.target.write_bytes(file_bytes(options.source, language, BuildTree.current()))
    except (OSError, LanguageFileError) as error:
        parser.exit(1, f"{error}\n")


if __name__ == "__main__":
    main()
