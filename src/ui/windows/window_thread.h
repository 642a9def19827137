#pragma once

// How any thread reaches the window thread: by messages to the dispatcher's window. A message carries only the number
// of its request, so one that arrives after its sender has given up, or from another program, finds nothing to read.

#include "base/native/windows.h"
#include "base/object/ref_ptr.h"
#include "base/text/string.h"

enum KivUiMessage : UINT {
  // To the dispatcher.
  kUiCreateNamedWindow = WM_APP + 10,
  kUiRemoveNamedWindow,
  kUiOpenNamedWindow,
  kUiDestroyNamedWindowHandle,
  kUiCloseNamedWindow,
  // To a host window.
  kUiCloseBrowsers,
  kUiStartSlideIn = WM_APP + 25,
  // From keyed objects and posting objects. The dispatcher answers them with 0.
  kUiKeyedCreate = WM_APP + 16,
  kUiKeyedDestroy,
  kUiKeyedValues,
  kUiKeyedIntA,
  kUiKeyedIntB,
  kUiKeyedPair,
  kUiKeyedQuery,
  kUiKeyedIntC,
  kUiWakeUp = WM_APP + 100,
};

// Null before the dispatcher starts and after it has quit. Setting null drops the requests that still wait.
HWND KivUiDispatcherWindow();
void KivUiSetDispatcherWindow(HWND window);

enum class KivUiDelivery { kWaitBriefly, kWaitWithoutLimit, kPost };

// BAS_E_NOT_INITIALIZED without a dispatcher, BAS_W_TIMEOUT when the message is not taken, and BAS_E_EMPTY for the
// answer 0. After a time-out the window thread may still be using the request.
KivBasResult KivUiSendToWindowThread(KivUiMessage message, KivBasRefPtr<KivBasRefObject> request,
                                     KivUiDelivery delivery = KivUiDelivery::kWaitBriefly);

// The receiving side: the request that came with a message, or null.
KivBasRefPtr<KivBasRefObject> KivUiTakeRequest(UINT message, LPARAM lparam);
