"""The setup's reader of package.cfg refuses whole what the packer refuses, by the shared table of names."""

import json

from tests.support.names import CASES, grouped

INVALID_DATA = 0xE0010045


def component(name, *files):
    return {"comp_id": name, "build_number": 1, "files": list(files)}


def cases():
    """Each case's products, as (name, components), by the case's name, and the result of loading it."""
    table = {}
    for group, name in grouped("unfit products"):
        table[f"{group} product {name!r}"] = ([(name, [component("c")])], INVALID_DATA)
    for name in CASES["fit products"]:
        table[f"product {name!r}"] = ([(name, [component("c")])], 0)
    for pair in CASES["one product"]:
        table[f"products {pair}"] = ([(name, [component("c")]) for name in pair], INVALID_DATA)
    for group, name in grouped("unfit components"):
        table[f"{group} component {name!r}"] = ([("p", [component(name)])], INVALID_DATA)
    for name in CASES["fit components"]:
        table[f"component {name!r}"] = ([("p", [component(name)])], 0)
    for pair in CASES["one component"]:
        table[f"components {pair}"] = ([("p", [component(name) for name in pair])], INVALID_DATA)
    for group, name in grouped("unfit files"):
        table[f"{group} file {name!r}"] = ([("p", [component("c", name)])], INVALID_DATA)
    for name in CASES["fit files"]:
        table[f"file {name!r}"] = ([("p", [component("c", name)])], 0)
    return table


def test_a_description_that_names_what_windows_cannot_hold_or_one_thing_twice_is_refused(wine, build, tmp_path):
    (tmp_path / "p").mkdir()
    for name in CASES["fit files"]:
        (tmp_path / "p" / name).write_text("present")
    table, paths = cases(), []
    for number, (products, _) in enumerate(table.values()):
        paths.append(tmp_path / f"{number}.cfg")
        listed = [{"name": name, "components": components} for name, components in products]
        paths[-1].write_text(json.dumps({"data_version": 1, "products": listed}), encoding="utf-8")
    results = wine.run(build.tests / "package_description_probe.exe", *paths).check().text.split()
    assert dict(zip(table, map(int, results))) == {name: result for name, (_, result) in table.items()}
