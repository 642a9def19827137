"""The tools judge names by the same table of cases as the setup's readers."""

import pytest

from tests.support.names import CASES, grouped
from tools import names

# What each group's fault says, of a file and of a product.
SAYS = {"device": "device's name", "character": "which Windows holds in no name", "ending": "ends in a dot or a blank",
        "empty": "is empty"}
PRODUCT_SAYS = SAYS | {"capitals": "holds capitals", "character": "holds other than lower-case ASCII letters"}


@pytest.mark.parametrize("group, name", grouped("unfit files"))
def test_a_name_that_windows_cannot_hold_is_refused_with_its_reason(group, name):
    assert SAYS[group] in names.file_name_fault(name)


def test_a_name_that_windows_holds_as_it_stands_passes():
    assert {name: names.file_name_fault(name) for name in CASES["fit files"]} == dict.fromkeys(CASES["fit files"])


@pytest.mark.parametrize("group, name", grouped("unfit products"))
def test_a_product_that_the_setup_cannot_take_is_refused_with_its_reason(group, name):
    assert PRODUCT_SAYS[group] in names.product_name_fault(name)


def test_a_product_that_the_setup_takes_passes():
    assert [names.product_name_fault(name) for name in CASES["fit products"]] == [None] * len(CASES["fit products"])


def test_a_component_that_the_servers_cannot_offer_is_refused_and_others_pass():
    assert [name for _, name in grouped("unfit components") if names.component_name_fault(name) is None] == []
    assert [names.component_name_fault(name) for name in CASES["fit components"]] == [None] * len(
        CASES["fit components"])


def test_names_that_windows_reads_as_one_are_a_repeat_and_others_are_not():
    for pair in CASES["one file"] + CASES["one product"] + CASES["one component"]:
        assert names.first_repeat(["other", *pair]) == tuple(pair), pair
    for pair in CASES["two files"]:
        assert names.first_repeat(pair) is None, pair


def test_a_member_named_twice_in_one_object_is_refused():
    assert names.load_json('{"a": {"b": 1}, "c": [{"b": 1, "d": 2}]}', "it") == {"a": {"b": 1}, "c": [{"b": 1, "d": 2}]}
    with pytest.raises(ValueError, match='it names "tally" twice in one object'):
        names.load_json('{"products": {"tally": {}, "memo": {}, "tally": {"build": 2}}}', "it")
