"""The rule for names that the setup takes, as docs/products.md gives it: the tools refuse what the setup would not.

A name of a file lands in a folder on Windows, and a product's name becomes a folder, a module's name and a part of
the servers' names, so each is judged here as the setup judges it.
"""

import json
import re

DEVICES = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$",
           *(f"{port}{digit}" for port in ("COM", "LPT") for digit in "123456789\u00b9\u00b2\u00b3")}
# And the controls, which Windows holds in no name.
FORBIDDEN = re.compile(r'["*<>?|:\\/\x00-\x1f]')
PRODUCT = re.compile(r"[a-z0-9_-]+")
COMPONENT = re.compile(r"[A-Za-z0-9_-]+")


def _shown(character):
    return repr(character) if character.isprintable() else f"a control character ({character!r})"


def file_name_fault(name):
    """Why Windows would not hold a file of this name as it stands, or None."""
    if not name:
        return "is empty"
    if forbidden := FORBIDDEN.search(name):
        return f"holds {_shown(forbidden[0])}, which Windows holds in no name"
    if name != name.rstrip(". "):
        return "ends in a dot or a blank, which Windows drops"
    # Windows opens the device for such a name whatever extension follows it, and with blanks before the extension.
    if name.split(".")[0].rstrip(" ").upper() in DEVICES:
        return "is a device's name to Windows, also with an extension"
    return None


def product_name_fault(name):
    """Why the setup could not take a product of this name, or None."""
    if not name:
        return "is empty"
    if not PRODUCT.fullmatch(name):
        if PRODUCT.fullmatch(name.lower()):
            return f"holds capitals, and the setup lowers the names that it is given: write {name.lower()}"
        return "holds other than lower-case ASCII letters, digits, '_' and '-'"
    return file_name_fault(name)


def component_name_fault(name):
    """Why the setup's servers could not offer a component of this name, or None."""
    return None if COMPONENT.fullmatch(name) else "holds other than ASCII letters, digits, '_' and '-'"


def key(name):
    """What Windows tells a file's name by: each character of the name in upper case, where that is one character."""
    def upper(character):
        capital = character.upper()
        return capital if len(capital) == 1 and ord(capital) <= 0xFFFF and ord(character) <= 0xFFFF else character

    components = (part for part in re.split(r"[\\/]", name) if part not in ("", "."))
    return "\\".join("".join(map(upper, part)) for part in components)


def first_repeat(names):
    """The first two of the names that Windows would read as one file, or None."""
    seen = {}
    for name in names:
        if (name_key := key(name)) in seen:
            return seen[name_key], name
        seen[name_key] = name
    return None


def load_json(text, where):
    """A JSON document in which no object names a member twice, of which a reader would keep only the last."""
    def refusing_repeats(pairs):
        members = {}
        for name, value in pairs:
            if name in members:
                raise ValueError(f'{where} names "{name}" twice in one object, and only the last would count')
            members[name] = value
        return members

    return json.loads(text, object_pairs_hook=refusing_repeats)
