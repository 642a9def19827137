"""The params of products.cfg, as the setup reads them: what a package's setup does when its command line does not say.

The setup drops the whole file when its params ask for two things at once or for a list without a product, and skips a
member that it does not know, so that a package would do something other than its author meant. `check` refuses
those, and tests/api/options/ runs each case of its table through the setup's own reader too.
"""

# Whether a list may name "all", which then stands alone.
LISTS = {"install": False, "uninstall": True, "repair": True}
# The requests that exclude one another. A list is one of them.
TASKS = (*LISTS, "update", "pck")
OTHERS = ("beta", "mode")
OFFLINE = "offline"
# The setup's own properties, such as fmw.pkg, which names the package in its statistics.
OWN_PROPERTIES = "fmw"
# What the setup trims from each name of a list.
BLANKS = " \t\r\n\v"


def names_of(listed):
    """The names of a list, as the setup splits and lowers them."""
    return [name.strip(BLANKS).lower() for name in listed.split(",") if name.strip(BLANKS)]


def _check_list(param, listed, known, products_text):
    names = names_of(listed)
    if not names:
        raise ValueError(f'"{param}" names no product, and the setup then drops all params: name one or leave it out')
    if "all" in names and not LISTS[param.lower()]:
        raise ValueError(f'"{param}" names all, which only "uninstall" and "repair" take: name the products')
    if "all" in names and len(names) > 1:
        raise ValueError(f'"{param}" names all beside other products, and all stands alone: name all or the products')
    for name in names:
        if name != "all" and name not in known:
            raise ValueError(f'"{param}" names {name}, which is not a product here: {products_text}')


def _check_property(param, value, known, products_text):
    product, _, property_name = param.partition(".")
    if not (product and property_name and value):
        raise ValueError(f'"{param}": a property needs a product, a name after the dot, and a value, '
                         f"or the setup skips it")
    if product.lower() not in known:
        raise ValueError(f'"{param}" is a property of {product}, which is not a product here: {products_text}')


def check(params, products):
    """Raises ValueError for params that the setup would drop, skip or misread. `params` are (name, value) pairs, in
    the order of the file's objects; `products` are the package's own, whose names the lists and properties take."""
    known = {product.lower() for product in products} | {OWN_PROPERTIES}
    products_text = f"the products are {', '.join(products)}" if products else "there are no products"
    given = set()
    for param, value in params:
        if not isinstance(value, str):
            raise ValueError(f'"{param}" must be a text, or the setup skips it')
        word = param.lower()
        if word in LISTS:
            _check_list(param, value, known, products_text)
        elif word == "mode" and value.lower() != OFFLINE:
            raise ValueError(f'"{param}" is "{value}", and the setup knows only "{OFFLINE}": '
                             f"leave it out for a setup that looks for updates as it starts")
        elif word not in TASKS and word not in OTHERS:
            if "." not in param:
                raise ValueError(f'"{param}" is no param of the setup, which skips it: the params are '
                                 f'{", ".join(TASKS + OTHERS)}, and PRODUCT.PROPERTY')
            _check_property(param, value, known, products_text)
        given.add(word)
    if len(tasks := [task for task in TASKS if task in given]) > 1:
        raise ValueError(f"the params ask for {' and '.join(tasks)}, and the setup then drops all params: "
                         f"it does one of {', '.join(TASKS)} in a run")
    if "beta" in given and tasks and tasks != ["install"]:
        raise ValueError(f'"beta" goes only with "install", and the setup drops it or all params beside "{tasks[0]}"')
