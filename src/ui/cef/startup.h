#pragma once

#include "base/result.h"

// Starts the browser library, with a message loop of its own. The same thread calls CefShutdown in the end.
// BAS_E_NOT_INITIALIZED when it cannot run, as on a machine without a browser.
KivBasResult KivUiStartCef();
