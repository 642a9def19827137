#pragma once

#include <optional>
#include <string_view>

#include "support/json.h"
#include "support/win32.h"

// A command that hands the page one thing that the user did.
struct InputEvent {
  std::string_view method;
  Json params;
  std::optional<POINT> screen_origin = {};  // Of the window, at the time of a mouse event.
  bool copies_selection = false;

  bool IsMouseMove() const { return params.value("type", "") == "mouseMoved"; }
};

// The modifier keys that are down for the message in hand, as the protocol's bits.
int CurrentModifiers();
