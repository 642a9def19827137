"""The shared cases of the rule for names: names.json beside this file."""

import json
from pathlib import Path

CASES = json.loads((Path(__file__).parent / "names.json").read_text(encoding="utf-8"))


def grouped(table):
    """(group, name) for each name of a table of groups."""
    return [(group, name) for group, names in CASES[table].items() for name in names]
