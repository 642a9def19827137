#pragma once

// Between the page's arrays and the lists of process messages. What the other side cannot hold becomes null, and so
// does an array or list below kUiMaxArrayDepth others.

#include "cef/process_message.h"
#include "cef/v8.h"

inline constexpr int kUiMaxArrayDepth = 64;

void KivUiV8ArrayToList(CefV8Value& array, CefListValue& list);
CefRefPtr<CefV8Value> KivUiListToV8Array(CefListValue& list);
