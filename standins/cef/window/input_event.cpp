#include "window/input_event.h"

int CurrentModifiers() {
  constexpr std::pair<int, int> kBitOfKey[] = {
      {VK_MENU, 1}, {VK_CONTROL, 2}, {VK_LWIN, 4}, {VK_RWIN, 4}, {VK_SHIFT, 8}};
  int modifiers = 0;
  for (const auto& [key, bit] : kBitOfKey) {
    if (GetKeyState(key) < 0) modifiers |= bit;
  }
  return modifiers;
}
