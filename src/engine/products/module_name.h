#pragma once

#include "log/trace.h"

// A product's module reports under the name of the product that it was built for, and the engine listens under the
// name by which it loaded the module. A module that its version data names as another product's module gives
// KIV_E_SETUP_MODULE_OF_ANOTHER_PRODUCT; one whose version data says nothing of a product passes. `object` is any
// object that the loaded module made.
KivBasResult SetupCheckModuleName(KivNamedLogger logger, const void* object, KivBasStringView product,
                                  KivBasStringView module_name);
