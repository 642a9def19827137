#pragma once

#include <string>

#include "window/input_event.h"

// Turns one window's key messages into input events. A headless browser has a clipboard of its own, so the keys that
// copy and paste are joined to Windows' here.
class Keyboard {
 public:
  // Nothing for a message that is not the keyboard's, or only half of a character.
  std::optional<InputEvent> Translate(const MSG& message);

 private:
  std::optional<InputEvent> OnCharacter(wchar_t character);

  std::wstring unfinished_;
};
