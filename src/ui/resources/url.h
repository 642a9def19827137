#pragma once

#include "base/text/string.h"

inline constexpr KivBasResult KIV_S_URL_HAS_NO_PATH{0x60010092};

// Checks a URL against the generic syntax of RFC 3986 and finds its components. Nothing is lowered, resolved or
// rewritten. For one thread at a time.
class KivUiUrl {
 public:
  // Views into the object's own copy of the text, as they are written there. An absent component is empty.
  struct Components {
    KivBasStringView scheme, user_information, host, port;
    KivBasStringView path;  // Without the slash that ends an authority.
    KivBasStringView query, fragment;
    bool path_is_absolute = false;  // It begins with a slash, and there is no authority.
    bool has_path = false;          // Also for the empty path after the slash of "http://h/".
  };

  KivUiUrl() = default;
  KivUiUrl(KivUiUrl&&) = delete;

  // BAS_E_INVALID_DATA comes with the index at which parsing stopped.
  KivBasResult Parse(KivBasStringView text, size_t* error_position = nullptr);
  void Reset();

  const Components& components() const { return components_; }

  // With its escapes decoded as UTF-8. KIV_S_URL_HAS_NO_PATH, and the empty text, where there is none.
  KivBasResult GetPath(KivBasStringBuffer path) const;

 private:
  KivBasString text_;
  Components components_;
};
