#pragma once

// The setup's own result codes. They reach the page in event bodies and the user as exit codes.

#include "base/result.h"

// Preparing.
inline constexpr KivBasResult KIV_E_SETUP_TOO_MANY_ROUNDS{0xE001F90A};
inline constexpr KivBasResult KIV_E_SETUP_OTHER_VERSION{0xE001F920};
inline constexpr KivBasResult KIV_E_SETUP_ALREADY_RUNNING{0xE001F921};
inline constexpr KivBasResult KIV_E_SETUP_DOWNLOAD_FAILED{0xE0060006};  // The server's name is unknown.
// A newer setup that this one started ended without its result: it was killed, or it crashed.
inline constexpr KivBasResult KIV_E_SETUP_NEWER_SETUP_LOST{0xE001F918};

// The install path.
inline constexpr KivBasResult KIV_E_SETUP_PATH_NOT_LOCAL{0xE001F902};
inline constexpr KivBasResult KIV_E_SETUP_PATH_TOO_LONG{0xE001F903};
inline constexpr KivBasResult KIV_E_SETUP_PATH_INVALID{0xE001F904};
inline constexpr KivBasResult KIV_E_SETUP_PATH_LOCKED{0xE001F908};

// Running the products.
inline constexpr KivBasResult KIV_E_SETUP_NO_MODE{0xE001F900};
inline constexpr KivBasResult KIV_S_SETUP_NOTHING_TO_DO{0x6001F909};
inline constexpr KivBasResult KIV_S_SETUP_ANOTHER_PASS{0x6001F90C};
inline constexpr KivBasResult KIV_W_SETUP_SOME_PRODUCTS_FAILED{0xA001F90D};
inline constexpr KivBasResult KIV_E_SETUP_ALL_PRODUCTS_FAILED{0xE001F90E};
inline constexpr KivBasResult KIV_E_SETUP_PRODUCT_NOT_LOADED{0xE001F90F};
// A product's module was built for a product of another name, under which it would report.
inline constexpr KivBasResult KIV_E_SETUP_MODULE_OF_ANOTHER_PRODUCT{0xE001F91A};
// A product did not run, since a product that it requires did not succeed in this run or was not in it.
inline constexpr KivBasResult KIV_E_SETUP_REQUIRED_PRODUCT_MISSING{0xE001F91C};
// The servers offer none of the components of a product that is to be updated.
inline constexpr KivBasResult KIV_S_SETUP_NOTHING_TO_UPDATE_FROM{0x6001F919};
inline constexpr KivBasResult KIV_E_SETUP_NOTHING_TO_UPDATE_FROM{0xE001F919};

// How a run ended, after a success and after a failure.
inline constexpr KivBasResult KIV_S_SETUP_CANCELED{0x6001F915};
inline constexpr KivBasResult KIV_E_SETUP_CANCELED{0xE001F915};
inline constexpr KivBasResult KIV_S_SETUP_REBOOT_AT_END{0x6001F916};
inline constexpr KivBasResult KIV_E_SETUP_REBOOT_AT_END{0xE001F916};
inline constexpr KivBasResult KIV_S_SETUP_REBOOT_NEEDED{0x6001F90B};
inline constexpr KivBasResult KIV_E_SETUP_REBOOT_NEEDED{0xE001F90B};

// The worker's file requests.
inline constexpr KivBasResult KIV_S_WORKER_ALREADY_THERE{0x6001004F};

// What the hub is told of a package.
inline constexpr KivBasResult KIV_E_PACKAGE_NOT_DOWNLOADED{0xE001F640};
inline constexpr KivBasResult KIV_E_PACKAGE_FAILED{0xE001F641};

// The suite's storage.
inline constexpr KivBasResult KIV_S_STORAGE_NO_NODE{0x6001F910};
inline constexpr KivBasResult KIV_E_STORAGE_NO_VALUE{0xE001F911};

// The user interface.
inline constexpr KivBasResult KIV_E_SETUP_STARTUP_DELAY{0xE001F917};
