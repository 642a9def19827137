#pragma once

// Between the page's arrays and the lists of process messages. What the other side cannot hold becomes null, and so
// does an array or list below kUiMaxArrayDepth others.

#include "base/result.h"
#include "cef/process_message.h"
#include "cef/v8.h"

inline constexpr int kUiMaxArrayDepth = 64;

// What a page's call may still carry: values, those of inner arrays counted, and characters of its texts.
struct KivUiCallBudget {
  uint64_t values;
  uint64_t characters;
};

// The limits of one call, from the settings.
KivUiCallBudget KivUiPageCallBudget();

// Each array's length and each text's size is taken from the budget before it is copied, so a call that would pass it
// fails with BAS_E_STREAM_TOO_LARGE having copied no more than the budget allows; BAS_E_OUTOFMEMORY when a copy fails.
KivBasResult KivUiV8ArrayToList(CefV8Value& array, CefListValue& list, KivUiCallBudget& budget);
CefRefPtr<CefV8Value> KivUiListToV8Array(CefListValue& list);

// A call that was refused travels to the browser's side as a list that holds only [[code]].
KivBasResult KivUiMarkRefused(CefListValue& list, KivBasResult refusal);
// BAS_OK unless the list is such a mark.
KivBasResult KivUiRefusalOf(CefListValue& list);
