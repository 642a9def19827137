#include "window/keyboard.h"

#include "support/text.h"
#include "window/clipboard.h"

namespace {

struct KeyName {
  WPARAM virtual_key;
  const char* key;
  const char* code = key;
};
constexpr KeyName kKeyNames[] = {
    {VK_BACK, "Backspace"},      {VK_TAB, "Tab"},
    {VK_RETURN, "Enter"},        {VK_ESCAPE, "Escape"},
    {VK_SPACE, " ", "Space"},    {VK_PRIOR, "PageUp"},
    {VK_NEXT, "PageDown"},       {VK_END, "End"},
    {VK_HOME, "Home"},           {VK_LEFT, "ArrowLeft"},
    {VK_UP, "ArrowUp"},          {VK_RIGHT, "ArrowRight"},
    {VK_DOWN, "ArrowDown"},      {VK_INSERT, "Insert"},
    {VK_DELETE, "Delete"},       {VK_APPS, "ContextMenu"},
    {VK_CAPITAL, "CapsLock"},    {VK_SHIFT, "Shift", "ShiftLeft"},
    {VK_MENU, "Alt", "AltLeft"}, {VK_CONTROL, "Control", "ControlLeft"},
};

bool IsDown(int key) { return GetKeyState(key) < 0; }

// AltGr arrives as Control with Alt, and types a character.
bool IsControlWith(WPARAM key, WPARAM wanted) { return key == wanted && IsDown(VK_CONTROL) && !IsDown(VK_MENU); }
bool IsPaste(WPARAM key) { return IsControlWith(key, 'V') || (key == VK_INSERT && IsDown(VK_SHIFT)); }
bool IsCopy(WPARAM key) { return IsControlWith(key, 'C') || IsControlWith(key, 'X') || IsControlWith(key, VK_INSERT); }

bool IsText(wchar_t character) { return character == L'\r' || (character >= L' ' && character != 0x7F); }

// The names `key` and `code` that the page sees.
std::pair<std::string, std::string> NamesOf(WPARAM key, const std::string& text) {
  for (const KeyName& name : kKeyNames) {
    if (name.virtual_key == key) return {name.key, name.code};
  }
  if (key >= VK_F1 && key <= VK_F24) {
    const std::string name = std::string("F").append(std::to_string(key - VK_F1 + 1));
    return {name, name};
  }
  const std::string label(1, static_cast<char>(key));
  const char* family = key >= 'A' && key <= 'Z' ? "Key" : key >= '0' && key <= '9' ? "Digit" : nullptr;
  if (!family) return {text.empty() ? "Unidentified" : text, ""};
  return {text.empty() ? ToLowerAscii(label) : text, family + label};
}

InputEvent MakeKeyEvent(const char* type, const MSG& message, const std::string& text) {
  const auto [key, code] = NamesOf(message.wParam, text);
  return {"Input.dispatchKeyEvent",
          {{"type", type},
           {"key", key},
           {"code", code},
           {"text", text},
           {"windowsVirtualKeyCode", message.wParam},
           {"modifiers", CurrentModifiers()}}};
}

InputEvent MakeTextEvent(const std::wstring& text) { return {"Input.insertText", {{"text", ToUtf8(text)}}}; }

// A key travels with the characters that it types, so that a page which refuses the key gets none of them.
InputEvent OnKeyDown(const MSG& message) {
  std::wstring text;
  for (MSG typed; PeekMessageW(&typed, message.hwnd, WM_CHAR, WM_CHAR, PM_REMOVE | PM_QS_POSTMESSAGE);) {
    if (IsText(static_cast<wchar_t>(typed.wParam))) text += static_cast<wchar_t>(typed.wParam);
  }
  if (IsPaste(message.wParam)) return MakeTextEvent(ReadClipboard(message.hwnd));
  if (text.size() > 1) return MakeTextEvent(text);
  InputEvent event = MakeKeyEvent(text.empty() ? "rawKeyDown" : "keyDown", message, ToUtf8(text));
  event.params["autoRepeat"] = (HIWORD(message.lParam) & KF_REPEAT) != 0;
  event.copies_selection = IsCopy(message.wParam);
  return event;
}

}  // namespace

std::optional<InputEvent> Keyboard::Translate(const MSG& message) {
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return OnKeyDown(message);
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return MakeKeyEvent("keyUp", message, "");
    case WM_CHAR:
      return OnCharacter(static_cast<wchar_t>(message.wParam));
    default:
      return std::nullopt;
  }
}

// A character without a key: from an input method, or typed by its number.
std::optional<InputEvent> Keyboard::OnCharacter(wchar_t character) {
  if (!IsText(character)) return std::nullopt;
  unfinished_ += character;
  if (IS_HIGH_SURROGATE(character)) return std::nullopt;
  return MakeTextEvent(std::exchange(unfinished_, {}));
}
