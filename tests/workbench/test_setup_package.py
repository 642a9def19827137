"""The packer makes a whole package from a description, or fails in one line and leaves the target as it was."""

import json
import os
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

from tests.support.names import grouped
from tests.support.timing import GROWTH_SIZE_RATIO, LINEAR_GROWTH_BOUND, growth_in_steps, time_growth
from tools import languages
from tools.setup_package import PAGE, SETUP, SetupPackage
from tools.workbench.shell import CHECKOUT

SAMPLE = CHECKOUT / "sample"
SAMPLE_PRODUCTS = ("notes", "runtime")


@pytest.fixture
def tree(build, tmp_path):
    """A build tree of the real binaries whose bin/ also holds a module of an earlier build, kivdiarysetupx.dll."""
    tree = tmp_path / "build"
    (tree / "generated").mkdir(parents=True)
    shutil.copy(build.folder / "generated/settings.json", tree / "generated")
    modules = json.loads((build.folder / "generated/product_modules.json").read_text())
    (tree / "generated/product_modules.json").write_text(json.dumps({name: modules[name] for name in SAMPLE_PRODUCTS}))
    shutil.copytree(build.bin, tree / "bin", symlinks=True)
    shutil.copy(build.bin / "kivnotessetupx.dll", tree / "bin/kivdiarysetupx.dll")
    return tree


def description(tmp_path, **changes):
    """The sample's description, with a third product that brings its own module unless `changes` says otherwise."""
    described = json.loads((SAMPLE / "package.json").read_text())
    described["page"], described["legal"] = str(SAMPLE / "page"), [str(SAMPLE / "license.txt")]
    for product in described["products"].values():
        product["components"]["payload"] = str(SAMPLE / product["components"]["payload"])
    (tmp_path / "diary").mkdir(exist_ok=True)
    (tmp_path / "diary/version.txt").write_text("1.0")
    (tmp_path / "modules").mkdir(exist_ok=True)
    (tmp_path / "modules/kivdiarysetupx.dll").write_text("the module of diary")
    described["products"]["diary"] = {"build": 1, "components": {"payload": "diary"},
                                      "module": "modules/kivdiarysetupx.dll"}
    described["params"] |= {"install": "notes,runtime,diary", "fmw.pkg": "spring"}
    for name, change in changes.items():
        change(described, tmp_path)
    path = tmp_path / "package.json"
    path.write_text(json.dumps(described))
    return path


def pack(tree, described, target, *options):
    return subprocess.run([sys.executable, "-m", "tools.setup_package", *options, described, target], cwd=CHECKOUT,
                          capture_output=True, text=True, env={"KIV_BUILD": str(tree), "PATH": "/usr/bin:/bin"})


def contents(folder):
    return {path.relative_to(folder): path.read_bytes() for path in sorted(folder.rglob("*")) if path.is_file()}


def test_a_whole_package_replaces_the_earlier_one_and_keeps_its_unchanged_page(tree, tmp_path):
    target = tmp_path / "package"
    assert pack(tree, description(tmp_path), target).returncode == 0
    page = (target / PAGE).read_bytes()
    (tmp_path / "diary/diary.txt").write_text("new")
    done = pack(tree, description(tmp_path), target, "--replace")
    assert (done.returncode, done.stderr) == (0, "")
    package = SetupPackage(target)
    assert set(package.products) == {SETUP, "notes", "runtime", "diary"}
    assert sorted(package.files("diary", "payload")) == ["diary.txt", "version.txt"]
    assert (target / "kivdiarysetupx.dll").read_text() == "the module of diary"
    assert json.loads((target / "products.cfg").read_text())["params"][0] == {"install": "notes,runtime,diary"}
    assert {"fmw.pkg": "spring"} in json.loads((target / "products.cfg").read_text())["params"]
    assert (target / PAGE).read_bytes() == page
    assert sorted(path.name for path in tmp_path.iterdir()) == ["build", "diary", "modules", "package", "package.json"]


def _set(path, value):
    def change(described, folder=None):
        *parents, last = path
        for name in parents:
            described = described[name]
        if value is None:
            del described[last]
        else:
            described[last] = value
    return change


def _product(name):
    def change(described, folder):
        described["products"][name] = described["products"]["diary"]
    return change


# What the fault of a name of each group of the shared table says.
FILE_SAYS = {"device": "is a device's name to Windows", "character": "holds",
             "ending": "ends in a dot or a blank, which Windows drops"}
PRODUCT_SAYS = {"capitals": "holds capitals", "character": "holds other than lower-case ASCII letters, digits",
                "device": "is a device's name to Windows", "empty": "is empty"}


def _file(name):
    def change(described, folder):
        (folder / name).write_text("another")
    return change


FAULTS = {
    "unknown product to install": ({"params": _set(["params", "install"], "notes,runtime,diary,journal")},
                                   '"install" names journal, which is not a product here'),
    "all to install": ({"params": _set(["params", "install"], "all")}, '"install" names all'),
    "all beside another": ({"params": _set(["params", "repair"], "all,notes")}, '"repair" names all'),
    "params that the setup drops": ({"params": _set(["params", "update"], "")},
                                    "the params ask for install and update, and the setup then drops all params"),
    "a mode that the setup does not know": ({"params": _set(["params", "mode"], "ofline")},
                                            '"mode" is "ofline", and the setup knows only "offline"'),
    "unknown product to remove": ({"params": _set(["params", "Uninstall"], "notes, Jounal")},
                                  '"Uninstall" names jounal'),
    "property of no product": ({"params": _set(["params", "journal.target"], "C:\\")},
                               '"journal.target" is a property of journal'),
    "missing folder": ({"folder": _set(["products", "diary", "components", "payload"], "diry")},
                       "the component payload of diary: the folder"),
    "missing legal document": ({"legal": _set(["legal"], ["licence.txt"])}, "licence.txt does not exist"),
    "legal documents of one name": ({"legal": _set(["legal"], [str(SAMPLE / "products/notes/version.txt"),
                                                                "diary/version.txt"])},
                                    "diary/version.txt has the name of /"),
    "legal document of a device's name": ({"legal": lambda described, folder: (
                                              (folder / "modules/aux.txt").write_text("terms"), described.update(
                                                  legal=["modules/aux.txt"]))},
                                          "modules/aux.txt, whose name is a device's name to Windows"),
    "legal document of the setup's name": ({"legal": _set(["legal"], ["build/bin/kivsetupx.exe"])},
                                           "has the name of the package's own kivsetupx.exe"),
    "no products": ({"products": _set(["products"], None)}, 'has no "products"'),
    "build zero": ({"build": _set(["products", "diary", "build"], 0)}, "the build of diary must lie between"),
    **{f"{group} product {name!r}": ({"name": _product(name)}, f"the product {name!r} {PRODUCT_SAYS[group]}")
       for group, name in grouped("unfit products")},
    "product in capitals": ({"name": lambda described, folder: described["products"].update(
                                 {"Tally": described["products"]["diary"]})},
                            "the product 'Tally' holds capitals, and the setup lowers the names that it is given: "
                            "write tally"),
    **{f"{group} component {name!r}": ({"name": _set(["products", "diary", "components", name], "diary")},
                                       f"the component {name!r} of diary holds other than ASCII letters")
       for group, name in grouped("unfit components")},
    "misspelt member": ({"page": lambda described, folder: described.update(pgae=described.pop("page"))},
                        'it has "pgae", which is none of page, legal, params, products, post_install_steps; did you '
                        'mean "page"?'),
    "misspelt member of a product": ({"module": lambda described, folder: described["products"]["diary"].update(
                                          modul=described["products"]["diary"].pop("module"))},
                                     'the product diary has "modul", which is none of build, components, module; did '
                                     'you mean "module"?'),
    "no module of this build": ({"module": _set(["products", "diary", "module"], None)},
                                'diary has no module in this build, which has those of notes, runtime: name the file of '
                                'its signed module in a line "module": "kivdiarysetupx.dll" of diary'),
    "module of another product's name": ({"module": _set(["products", "diary", "module"],
                                                         str(SAMPLE / "products/notes/version.txt"))},
                                         f'the "module" of diary, {SAMPLE / "products/notes/version.txt"}, is not '
                                         "kivdiarysetupx.dll"),
    "files of two components of one name": ({"extra": _set(["products", "diary", "components", "extra"],
                                                           str(SAMPLE / "products/notes"))},
                                            f"the component extra of diary has {SAMPLE / 'products/notes/version.txt'}"
                                            ", which has the name of "),
    "files of one name in another case": ({"case": _file("diary/VERSION.TXT")},
                                          "diary/version.txt, which has the name of "),
    **{f"{group} file {name!r}": ({"file": _file(f"diary/{name}")}, f"diary/{name}, whose name {FILE_SAYS[group]}")
       for group, name in grouped("unfit files") if name},
    "folder not a text": ({"folder": _set(["products", "diary", "components", "payload"], ["diary"])},
                          "each folder of a component of diary must be a text"),
    "legal document not a text": ({"legal": _set(["legal"], [1])}, 'each entry of "legal" must be a text'),
    "module not a text": ({"module": _set(["products", "diary", "module"], 3)}, '"module" of diary must be a text'),
    "steps not a list": ({"steps": _set(["post_install_steps"], "abc")}, '"post_install_steps" of it must be a list'),
    "step not a text": ({"steps": _set(["post_install_steps"], [1])}, 'each entry of "post_install_steps" must be a text'),
    "build not a number": ({"build": _set(["products", "diary", "build"], True)}, '"build" of diary must be a number'),
}


@pytest.mark.parametrize("changes, message", FAULTS.values(), ids=FAULTS)
def test_a_description_with_a_fault_leaves_the_earlier_package_as_it_was(tree, tmp_path, changes, message):
    target = tmp_path / "package"
    assert pack(tree, description(tmp_path), target).returncode == 0
    before = contents(target)
    done = pack(tree, description(tmp_path, **changes), target, "--replace")
    assert done.returncode == 1
    assert done.stderr.startswith(f"{tmp_path / 'package.json'}: ") and message in done.stderr, done.stderr
    assert done.stderr.count("\n") == 1, done.stderr
    assert contents(target) == before
    assert sorted(path.name for path in tmp_path.iterdir()) == ["build", "diary", "modules", "package", "package.json"]


def test_the_modules_of_the_products_come_from_this_build(tree, tmp_path):
    """sample/CMakeLists.txt lists notes and runtime, so the stale diary module in bin/ is never taken."""
    modules = json.loads((tree / "generated/product_modules.json").read_text())
    assert set(modules) == {"notes", "runtime"}
    (tree / "generated/product_modules.json").write_text(json.dumps(modules | {"diary": str(tree / "bin/none.dll")}))
    done = pack(tree, description(tmp_path, module=_set(["products", "diary", "module"], None)), tmp_path / "package")
    assert (done.returncode, done.stderr) == (1, f"{tmp_path / 'package.json'}: the module of diary, which ./dev build "
                                                 f"sample makes: the file {tree / 'bin/none.dll'} does not exist\n")
    assert not (tmp_path / "package").exists()


POLISH = {"X-Language-Id: 1029": "X-Language-Id: 1045",
          "plural=n == 1 ? 0 : n >= 2 && n <= 4 ? 1 : 2;": "plural=n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
                                                           "n%100>=20) ? 1 : 2;"}


@pytest.fixture
def page(tmp_path):
    """A copy of the sample's page with a Polish language of three plural forms, made from the Czech one."""
    page = shutil.copytree(SAMPLE / "page", tmp_path / "mypage")
    polish = (page / "lng/cs.po").read_text()
    for old, new in POLISH.items():
        assert old in polish
        polish = polish.replace(old, new)
    (page / "lng/pl.po").write_text(polish)
    return page


def _edit(name, old, new):
    def change(page):
        text = (page / name).read_text()
        assert old in text
        (page / name).write_text(text.replace(old, new, 1))
    return change


def _another_polish(name, language_id):
    """A copy of pl.po under another name, and with another id."""
    def change(page):
        (page / name).parent.mkdir(exist_ok=True)
        (page / name).write_text((page / "lng/pl.po").read_text().replace("X-Language-Id: 1045",
                                                                          f"X-Language-Id: {language_id}"))
    return change


def _link(name, target):
    """A link in the page to `target`, taken from the page's parent folder, which is made there as a file or folder."""
    def change(page):
        if target and not (page.parent / target).exists():
            if target.endswith("/"):
                (page.parent / target).mkdir()
                (page.parent / target / "id_rsa").write_text("PRIVATE KEY")
            else:
                (page.parent / target).write_text("PRIVATE KEY")
        (page / name).parent.mkdir(exist_ok=True)
        os.symlink(page.parent / (target or "nowhere.png"), page / name)
    return change


def _limit(page, name):
    return int(json.loads((page.parent / "build/generated/settings.json").read_text())[name])


def _huge_language(page):
    """An English page whose language file would exceed what the interface reads by one text past the limit."""
    with open(page / "lng/en.po", "a") as po:
        po.write(f'\nmsgid "Huge"\nmsgstr "{"x" * _limit(page, "KIV_LANGUAGE_FILE_LIMIT")}"\n')


def _languages_over_their_total(page):
    """Five languages, each under the limit of one file, that are over the limit of all together."""
    each = _limit(page, "KIV_LANGUAGE_FILES_TOTAL_LIMIT") // 5 + 1
    for number in range(5):
        text = (page / "lng/en.po").read_text().replace("X-Language-Id: 1033", f"X-Language-Id: {2000 + number}")
        (page / f"lng/x{number}.po").write_text(text + f'\nmsgid "Huge"\nmsgstr "{"x" * each}"\n')


def _huge_picture(page):
    with open(page / "big.png", "wb") as picture:
        picture.truncate(_limit(page, "KIV_PAGE_ENTRY_LIMIT") + 1)


def _line(page, name, text):
    return (page / name).read_text().split(text)[0].count("\n") + 1


# Each is a change to the page, the file and the text of the line that the message names, and what it says.
PAGE_FAULTS = {
    "unescaped quote": (_edit("lng/pl.po", 'msgstr "Jazyk"', 'msgstr "Jazyk "pl""'), ("lng/pl.po", 'msgstr "Jazyk'),
                        "a text must stand in double quotes"),
    "missing plural form": (_edit("lng/pl.po", 'msgstr[2] "Vybráno %n% produktů"\n', ""),
                            ("lng/pl.po", 'msgid "Chosen"'), "the plural text Chosen needs msgstr[0] to msgstr[2]"),
    "extra plural form": (_edit("lng/en.po", 'msgstr[1] "%n% products chosen"', 'msgstr[1] "x"\nmsgstr[2] "y"'),
                          ("lng/en.po", 'msgid "Chosen"'), "needs msgstr[0] to msgstr[1], as the header says "
                                                           "nplurals=2"),
    "no plural rule": (_edit("lng/pl.po", '"Plural-Forms: nplurals=3; ', '"Plural: nplurals=3; '), ("lng/pl.po", ""),
                       "the header has no Plural-Forms"),
    "rule missing its bracket": (_edit("lng/pl.po", "n%100>=20) ? 1", "n%100>=20 ? 1"), ("lng/pl.po", '"Plural-Forms'),
                                 "cannot be read: At position 63: Expected token ')'"),
    "rule of another grammar": (_edit("lng/pl.po", "plural=n==1 ?", "plural=n===1 ?"), ("lng/pl.po", '"Plural-Forms'),
                                "cannot be read: At position 3: Unexpected character"),
    "more forms than nplurals": (_edit("lng/pl.po", "nplurals=3", "nplurals=2"), ("lng/pl.po", '"Plural-Forms'),
                                 "gives the form 2 for n = 0, but nplurals=2 has only the forms 0 to 1"),
    "more forms than a file holds": (_edit("lng/en.po", "nplurals=2", "nplurals=4294967296"),
                                     ("lng/en.po", '"Plural-Forms'), "with a COUNT from 1 to 4294967295"),
    "rule that divides by zero": (_edit("lng/en.po", "plural=n != 1", "plural=n % (n - n)"),
                                  ("lng/en.po", '"Plural-Forms'), "fails: n = 0 gives a remainder of 0 by 0"),
    "no language id": (_edit("lng/pl.po", '"X-Language-Id: 1045\\n"\n', ""), ("lng/pl.po", ""),
                       "the header needs X-Language-Id"),
    "language id of another file": (_edit("lng/pl.po", "X-Language-Id: 1045", "X-Language-Id: 1029"),
                                    ("lng/pl.po", None), "X-Language-Id 1029 is that of"),
    "section that is no number": (_edit("lng/en.po", 'msgid "Close"', 'msgctxt "main"\nmsgid "Close"'),
                                  ("lng/en.po", 'msgctxt "main"'), 'msgctxt "main" is no section'),
    "single bar": (_edit("lng/en.po", 'msgstr "Close"', 'msgstr "Close || Quit | Leave"'),
                   ("lng/en.po", 'msgid "Close"'), "the text Close holds a single |"),
    "token twice": (_edit("lng/en.po", 'msgid "Cancel"', 'msgid "Close"'),
                    ("lng/en.po", 'msgid "Close"\nmsgstr "Cancel'), "the token Close is translated twice"),
    "language file of another's name": (_another_polish("old/PL.po", 1046), ("old/PL.po", None),
                                        "lng/pl.po has the same name, and the setup would keep only one of them"),
    "form separator in a plural form": (_edit("lng/pl.po", 'msgstr[1] "Vybrány', 'msgstr[1] "\\x1eVybrány'),
                                        ("lng/pl.po", 'msgid "Chosen"'), "holds the character \\x1e"),
    "tokens of one hash": (_edit("lng/en.po", 'msgid "Cancel"', 'msgid "plumless"\nmsgstr "a"\n\nmsgid "buckeroo"\n'
                                                             'msgstr "b"\n\nmsgid "Cancel"'),
                           ("lng/en.po", 'msgid "buckeroo"'), "the tokens plumless and buckeroo have the same CRC-32"),
    "no start page": (lambda page: (page / "setup_index.html").rename(page / "index.html"), None,
                      "has no setup_index.html, the page that the setup starts"),
    "link to a file outside": (_link("logo.png", "key.pem"), ("logo.png", None), "outside the page's folder"),
    "link to a folder outside": (_link("img/keys", "keys/"), ("img/keys", None), "outside the page's folder"),
    "link to the page itself": (_link("img/all", "mypage"), ("img/all", None), "a folder that holds it"),
    "link to nothing": (_link("logo.png", None), ("logo.png", None), "which does not exist"),
    "language file over the limit": (_huge_language, ("lng/en.po", None), "the setup reads none of more than"),
    "language files over their total": (_languages_over_their_total, ("", None), "bytes together, and the setup starts"),
    "file that is not served": (_huge_picture, ("big.png", None), "the setup serves no file of more than"),
}


@pytest.mark.parametrize("change, where, message", PAGE_FAULTS.values(), ids=PAGE_FAULTS)
def test_a_page_that_the_setup_would_misread_is_refused_with_its_file_and_line(tree, tmp_path, page, change, where,
                                                                                message):
    target = tmp_path / "package"
    described = description(tmp_path, page=_set(["page"], str(page)))
    assert pack(tree, described, target).returncode == 0
    before = contents(target)
    change(page)
    done = pack(tree, described, target, "--replace")
    assert done.returncode == 1
    if where:
        name, text = where
        line = "" if text is None else f":{_line(page, name, text) if text else 1}"
        assert done.stderr.startswith(f"{described}: {page / name}{line}: "), done.stderr
    assert message in done.stderr and done.stderr.count("\n") == 1, done.stderr
    assert contents(target) == before


@pytest.mark.parametrize("given", ["1045", "01045", "0x415", "0X0415"])
def test_a_language_id_is_decimal_with_or_without_zeros_in_front_or_hexadecimal(page, given):
    _edit("lng/pl.po", "X-Language-Id: 1045", f"X-Language-Id: {given}")(page)
    assert languages.read_po(page / "lng/pl.po").id == 1045


def test_a_page_that_links_a_missing_file_packs_with_a_warning_that_names_it(tree, tmp_path, page):
    _edit("setup_index.html", '<span class="mark"', '<img src="logo.png?v=2" alt=""><img src="/img/rail.svg" alt="">'
                                                    '<span class="mark"')(page)
    _edit("setup.css", "body {", 'aside { background: url("img/rail.svg") } main { background: url(/img/main.svg) } '
                                 'header { background: url(//example.invalid/a.svg) } body {')(page)
    (page / "img").mkdir()
    (page / "img/rail.svg").write_text("<svg/>")
    done = pack(tree, description(tmp_path, page=_set(["page"], str(page))), tmp_path / "package")
    assert done.returncode == 0
    css, html = _line(page, "setup.css", "main { background"), _line(page, "setup_index.html", '<img src="logo.png')
    assert done.stderr == (f"warning: {page / 'setup.css'}:{css}: links /img/main.svg, which the page's folder lacks\n"
                           f"warning: {page / 'setup_index.html'}:{html}: links logo.png, which the page's folder "
                           f"lacks\n")


def test_links_that_stay_in_the_page_pack_what_they_name(tree, tmp_path, page):
    (page / "img").mkdir()
    (page / "img/rail.svg").write_text("<svg/>")
    os.symlink("img", page / "pictures")
    os.symlink(page / "img/rail.svg", page / "logo.svg")
    assert pack(tree, description(tmp_path, page=_set(["page"], str(page))), tmp_path / "package").returncode == 0
    with zipfile.ZipFile(tmp_path / "package" / PAGE) as archive:
        listed = {entry.filename: entry.file_size for entry in archive.infolist()}
    assert {name: listed.get(name) for name in ("img/rail.svg", "pictures/rail.svg", "logo.svg")} == dict.fromkeys(
        ("img/rail.svg", "pictures/rail.svg", "logo.svg"), 6)


def test_language_files_are_made_in_time_in_proportion_to_their_texts(tmp_path):
    """Many texts, and one text of as many lines: adding each piece to all before it took minutes."""
    def making(count):
        language = languages.Language(1033, {0: {f"T{number}": "x" * 60 for number in range(count)}})
        return lambda: language.to_bytes(b"\x5a" * 99)

    def reading(count):
        po = tmp_path / f"{count}.po"
        po.write_text('msgid ""\nmsgstr "X-Language-Id: 1033\\n"\n"Plural-Forms: nplurals=2; plural=n != 1;\\n"\n\n'
                      'msgid "Long"\nmsgstr ""\n' + ('"' + "y" * 60 + '"\n') * count)
        return lambda: languages.read_po(po)

    count = 12_500
    assert len(making(count)()) > count * 69
    assert reading(count)().sections[0]["Long"] == "y" * 60 * count
    for work in (making, reading):
        assert time_growth(work(count), work(count * GROWTH_SIZE_RATIO)) < LINEAR_GROWTH_BOUND, work.__name__


def test_a_product_of_many_components_is_written_in_time_in_proportion_to_them(tmp_path):
    """The packer writes every component of the description: one that wrote the listing of all before it would cost
    their square."""
    def writing(count):
        package = SetupPackage(tmp_path / str(count))
        components = {f"c{number}": {f"f{number}.txt": b"x"} for number in range(count)}
        return lambda: package.set_product("many", 1, {"kivmanysetupx.dll": b"m"}, components)

    writing(3)()
    listed = json.loads((tmp_path / "3/package.cfg").read_text())["products"]
    assert [(product["name"], [component["comp_id"] for component in product["components"]]) for product in listed] == [
        (SETUP, ["p_manyx"]), ("many", ["c0", "c1", "c2"])]
    growths = growth_in_steps(8, writing)
    assert max(growths.values()) < LINEAR_GROWTH_BOUND, growths


def test_a_build_number_below_one_refuses_all_the_components_given_with_it(tmp_path):
    package = SetupPackage(tmp_path)
    package.set_product("many", 1, {"kivmanysetupx.dll": b"m"}, {"kept": {"a.txt": b"a", "b.txt": b"b"}})
    before = {path: path.read_bytes() for path in tmp_path.rglob("*") if path.is_file()}
    with pytest.raises(ValueError, match="the build number of late must be at least 1"):
        package.set_components({("many", "kept"): (2, {"a.txt": b"new"}), ("many", "late"): (0, {"c.txt": b"c"})})
    assert {path: path.read_bytes() for path in tmp_path.rglob("*") if path.is_file()} == before


def test_the_depfile_names_what_the_description_names_wherever_it_lies(tree, tmp_path, page):
    """The build packs again when any of them changes, or a file is added to or taken from one of the folders."""
    (tmp_path / "eula.txt").write_text("terms")
    described = description(tmp_path, page=_set(["page"], str(page)), legal=_set(["legal"], ["eula.txt"]))
    depfile = tmp_path / "package.d"
    assert pack(tree, described, tmp_path / "package", "--depfile", depfile).returncode == 0
    target, named = depfile.read_text().split(": ", 1)
    assert target == str(tmp_path / "package/package.cfg")
    named = {line.strip(" \\") for line in named.splitlines()}
    assert {described, tmp_path / "eula.txt", page, page / "lng", page / "lng/pl.po", page / "setup.js",
            tmp_path / "diary", tmp_path / "diary/version.txt", SAMPLE / "products/notes/version.txt"} <= set(
                map(Path, named))


def test_a_language_that_lacks_texts_packs_with_a_warning_that_names_it_and_counts_them(tree, tmp_path, page):
    czech = (page / "lng/cs.po").read_text().split("\n\n")
    (page / "lng/cs.po").write_text("\n\n".join(czech[:-3]) + "\n")
    done = pack(tree, description(tmp_path, page=_set(["page"], str(page))), tmp_path / "package")
    assert (done.returncode, done.stderr.count("\n")) == (0, 1), done.stderr
    english = (page / "lng/en.po").read_text().splitlines()
    texts = sum(line.startswith('msgid "') and line != 'msgid ""' for line in english)
    assert done.stderr.startswith(f"warning: {page / 'lng/cs.po'}: lacks 3 of the {texts} texts"), done.stderr


def test_a_page_named_by_a_way_up_and_down_packs_without_a_warning(tree, tmp_path, page):
    around = f"../{tmp_path.name}/{page.name}"
    done = pack(tree, description(tmp_path, page=_set(["page"], around)), tmp_path / "package")
    assert (done.returncode, done.stderr) == (0, "")


def test_a_product_named_twice_is_refused(tree, tmp_path):
    described = description(tmp_path)
    text = described.read_text()
    described.write_text(text.replace('"products": {', '"products": {"diary": {"build": 2}, ', 1))
    done = pack(tree, described, tmp_path / "package")
    assert (done.returncode, done.stderr) == (1, f'{described}: it names "diary" twice in one object, and only the '
                                                 f'last would count\n')
