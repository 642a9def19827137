#pragma once

// What any thread may ask of the dispatcher about a named window. The results are those of KivUiSendToWindowThread.

#include "ui/windows/browser_window.h"
#include "ui/windows/window_thread.h"

// What all five of these messages carry.
struct KivUiNamedWindowRequest final : KivBasRefObject {
  KivBasString name;
  KivUiWindowSettings settings;             // For kUiOpenNamedWindow.
  KivBasRefPtr<KivUiBrowserWindow> window;  // The answer to kUiCreateNamedWindow.
};

KivBasResult KivUiCreateNamedWindow(KivBasStringView name, KivBasRefPtr<KivUiBrowserWindow>& window);
KivBasResult KivUiOpenNamedWindow(KivBasStringView name, const KivUiWindowSettings& settings);
// For the messages that need only the name.
KivBasResult KivUiSendAboutWindow(KivUiMessage message, KivBasStringView name, KivUiDelivery delivery);
