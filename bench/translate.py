"""A page's call to translate a text of a hundred thousand parameters, beside a call of the same size without any."""

import json

from bench.support.measure import compare
from tests.support.translations import Site
from tools.languages import Language
from tools.wine import Prefix
from tools.workbench.tree import BuildTree

BODY = ("%x% " + "." * 96) * 4000
PARAMETERS = "|%x%=y" * 100_000 + "|"
CALLS = 5


def translating(site, token):
    request = f"Lng.Translate {json.dumps({'token': token})}"

    def work():
        replies = site.ask(*[request] * CALLS)
        assert all(json.loads(reply)["result"] == 0 for reply in replies), [json.loads(reply)["result"] for reply in replies]
    return work


with Prefix() as prefix:
    site = Site(prefix, BuildTree.current(), {"lng/en.lns": Language(1033, {0: {"Title": "Setup"}}).to_bytes()})
    compare("translate 400,000 characters with 100,000 parameters / none", 1.5,
            translating(site, BODY + PARAMETERS), translating(site, BODY + "." * len(PARAMETERS)))
