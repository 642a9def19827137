#pragma once

#include "base/text/string.h"

// Starts the user's browser, from any thread, without waiting for it. An address that could be taken for a switch gives
// BAS_E_INVALIDARG, and so does any but an http, https or mailto address when the shell has to choose the program.
KivBasResult KivUiOpenInDefaultBrowser(KivBasStringView url);

// Puts the address into a browser's registered command so that it stays one argument.
KivBasResult KivUiMakeBrowserCommand(KivBasStringView registered, KivBasStringView url, KivBasString& command);
