"""The tools take the params of products.cfg that the setup takes whole, and refuse those that it drops, skips or
misreads: each case goes through the tools' check and through the setup's own reader."""

import json

import pytest

from tools import params

PRODUCTS = ["notes", "runtime"]

# The params, what the tools say of them (None where they take them), and what the setup makes of them: "taken" or
# "taken" with the number of members that it skips, or "dropped"; then what it takes from the file.
CASES = {
    "install offline": ({"install": "notes,runtime", "mode": "offline"}, None, "taken 0 install:notes,runtime offline"),
    "names trimmed and lowered": ({"Install": " Notes ,\truntime", "beta": "", "fmw.pkg": "x", "Notes.target": "C:\\"},
                                  None, "taken 0 install:notes,runtime beta fmw.pkg=x notes.target=C:\\"),
    "two lists of one kind": ([("install", "notes"), ("INSTALL", "runtime")], None, "taken 0 install:notes,runtime"),
    "all to remove": ({"uninstall": "all"}, None, "taken 0 uninstall:*"),
    "all to repair": ({"repair": "ALL"}, None, "taken 0 repair:*"),
    "update offline": ({"update": "", "mode": "OFFLINE"}, None, "taken 0 update offline"),
    "pck": ({"pck": "QUJD"}, None, "taken 0 pck:QUJD"),
    "beta alone": ({"beta": "1"}, None, "taken 0 beta"),
    "nothing": ({}, None, "taken 0"),
    "empty install": ({"install": "", "mode": "offline"}, '"install" names no product', "dropped"),
    "install of commas": ({"install": ", ,", "mode": "offline"}, '"install" names no product', "dropped"),
    "install beside update": ({"install": "notes", "update": "", "mode": "offline"},
                              "the params ask for install and update", "dropped"),
    "install beside repair": ({"install": "notes", "repair": "notes"}, "ask for install and repair", "dropped"),
    "remove beside pck": ({"uninstall": "notes", "pck": "x"}, "ask for uninstall and pck", "dropped"),
    "repair beside beta": ({"repair": "notes", "beta": ""}, '"beta" goes only with "install"', "taken 0 repair:notes"),
    "update beside beta": ({"update": "", "beta": ""}, '"beta" goes only with "install"', "taken 0 update"),
    "all beside a product": ({"repair": "all,notes", "mode": "offline"}, "all beside other products, and all stands "
                             "alone", "dropped"),
    "all to install": ({"install": "all"}, '"install" names all, which only "uninstall" and "repair" take',
                       "dropped"),
    "a mode it does not know": ({"mode": "ofline"}, '"mode" is "ofline", and the setup knows only "offline"', "taken 0"),
    "a param it does not know": ({"instal": "notes"}, '"instal" is no param of the setup', "taken 1"),
    "a property without a name": ({"notes.": "x"}, '"notes.": a property needs', "taken 1"),
    "a property without a product": ({".target": "x"}, '".target": a property needs', "taken 1"),
    "a property without a value": ({"notes.target": ""}, '"notes.target": a property needs', "taken 1"),
    "a value that is no text": ({"update": True}, '"update" must be a text', "taken 1"),
}


def _pairs(given):
    return list(given.items()) if isinstance(given, dict) else given


def test_the_tools_refuse_what_the_setup_drops_skips_or_misreads(wine, build, tmp_path):
    files = []
    for number, (given, _, _) in enumerate(CASES.values()):
        files.append(tmp_path / f"{number}.cfg")
        objects = [{name: value} for name, value in _pairs(given)]
        files[-1].write_text(json.dumps({"data_version": 1, "params": objects}))
    result = wine.run(build.tests / "params_probe.exe", *map(wine.name, files))
    assert result.code == 0, result.text
    read = dict(zip(CASES, result.text.splitlines()))
    for case, (given, refusal, by_setup) in CASES.items():
        assert read.get(case) == by_setup, case
        if refusal is None:
            params.check(_pairs(given), PRODUCTS)
        else:
            with pytest.raises(ValueError) as error:
                params.check(_pairs(given), PRODUCTS)
            assert refusal in str(error.value), case
