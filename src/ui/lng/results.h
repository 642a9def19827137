#pragma once

#include "base/result.h"

inline constexpr KivBasResult LNG_E_NO_FILES{0xE0018E25};
inline constexpr KivBasResult LNG_E_LANGUAGE_NOT_SET{0xE0018E26};
inline constexpr KivBasResult LNG_E_BAD_MAGIC{0xE0018E27};
inline constexpr KivBasResult LNG_E_NOT_FOUND{0xE0018E28};
inline constexpr KivBasResult LNG_E_NO_SUCH_LANGUAGE{0xE0018E29};
inline constexpr KivBasResult LNG_E_FILE_NOT_LOADED{0xE0018E2D};
inline constexpr KivBasResult LNG_E_HEADER_READ{0xE0018E2E};
inline constexpr KivBasResult LNG_E_CHECKSUM{0xE0018E2F};
inline constexpr KivBasResult LNG_E_TABLES{0xE0018E30};
inline constexpr KivBasResult LNG_E_NO_RESOURCE{0xE0018E33};
inline constexpr KivBasResult LNG_E_WINDOW_TEXT{0xE0018E34};
inline constexpr KivBasResult LNG_E_MENU_TEXT{0xE0018E35};
inline constexpr KivBasResult LNG_E_NESTING{0xE001F400};

// A translated text would grow past its limit, through the texts that it names or the values of its parameters.
inline constexpr KivBasResult LNG_E_TEXT_TOO_LONG = BAS_E_STREAM_TOO_LARGE;
// A plural rule chose a form that the language does not have. The framework has one code for all that is out of range.
inline constexpr KivBasResult LNG_E_NO_SUCH_FORM = BAS_E_YEAR_TOO_LARGE;
