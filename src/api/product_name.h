#pragma once

#include "base/result.h"
#include "base/text/string_view.h"

// A product's name becomes part of module paths, of folders that are deleted with an administrator's rights, and of
// host names. So it is one or more ASCII letters, digits, '_' and '-'; any other gives BAS_E_INVALID_DATA.
KivBasResult SetupCheckProductName(KivBasStringView name);

// A product as a package lists it: also in lower case, since the setup lowers the names that it is given, and not a
// device's name, since it names a folder.
KivBasResult SetupCheckListedProductName(KivBasStringView name);

// A component's name is written into the requirements sent for it, name and build with a ':' between them, and into the
// names of its packages on the servers: so it keeps the characters of a product's name, in either case.
inline KivBasResult SetupCheckComponentName(KivBasStringView name) { return SetupCheckProductName(name); }
