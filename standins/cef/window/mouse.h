#pragma once

#include "window/input_event.h"

// Turns one window's mouse messages into input events, and holds the capture while a button is down.
class Mouse {
 public:
  // Nothing for a message that is not the mouse's.
  std::optional<InputEvent> Translate(const MSG& message);

 private:
  InputEvent OnMove(const MSG& message);
  InputEvent OnLeave(HWND window);
  int CountClick(const MSG& press);

  bool tracking_ = false;
  int clicks_ = 0;
  MSG last_press_{};
};
