#pragma once

#include "ui/lng/lng.h"

// Answers the page's three "Lng." messages. Any thread may call it.
struct KivUiLngBridge {
  static bool IsLngMessage(KivBasStringView name);

  // Writes a reply also when the request fails, with the result in it. Another message is left alone. The module may be
  // null.
  static KivBasResult HandleMessage(KivBasStringView name, KivBasStringView json, KivBasStringBuffer reply_name,
                                    KivBasStringBuffer reply_text, KivUiLng* module);
  // The reply to a message that could not be read, with neither token nor text: `reason`, which it returns.
  static KivBasResult Refuse(KivBasStringView name, KivBasResult reason, KivBasStringBuffer reply_name,
                             KivBasStringBuffer reply_text);
};
