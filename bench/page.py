"""Opening a page of 100,001 entries and serving four from its end, beside the same for a page of those four alone."""

import zipfile

from bench.support.measure import compare
from tests.support.translations import Site
from tools.wine import Prefix
from tools.workbench.tree import BuildTree

ENTRIES = 100_001
SERVED = [f"{number}.png" for number in range(ENTRIES - 4, ENTRIES)]


def page_of(wine, build, names):
    site = Site(wine, build, {"a.html": b""})
    site.zip.unlink()
    with zipfile.ZipFile(site.zip, "w") as archive:
        for name in names:
            archive.writestr(name, name)
    return site


def serving(site):
    def work():
        answers = site.ask(*(f"Get http://host.invalid/{name}" for name in SERVED))
        assert [answer.split(" ")[0] for answer in answers] == ["0"] * len(SERVED), answers
    return work


with Prefix() as prefix:
    build = BuildTree.current()
    many, few = page_of(prefix, build, (f"{number}.png" for number in range(ENTRIES))), page_of(prefix, build, SERVED)
    compare(f"open a page of {ENTRIES:,} entries, serve four / of four", 8, serving(many), serving(few))
