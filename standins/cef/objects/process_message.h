#pragma once

#include "cef/process_message.h"

// A copy that shares nothing with the message, and so may go to another thread.
CefRefPtr<CefProcessMessage> CopyOf(CefProcessMessage& message);
