#pragma once

#include "base/result.h"

inline constexpr KivBasResult LOG_E_NO_SUCH_KEY{0xE0010015};
inline constexpr KivBasResult LOG_E_NO_CLOSING_BRACKET{0xE0010016};
inline constexpr KivBasResult LOG_E_DUPLICATE_SECTION{0xE0010017};
inline constexpr KivBasResult LOG_E_KEY_OUTSIDE_SECTION{0xE0010018};
inline constexpr KivBasResult LOG_E_BAD_KEY_LINE{0xE0010019};
inline constexpr KivBasResult LOG_E_DUPLICATE_KEY{0xE001001A};
inline constexpr KivBasResult LOG_E_UNKNOWN_APPENDER_TYPE{0xE001001B};
inline constexpr KivBasResult LOG_E_UNKNOWN_APPENDER = LOG_E_UNKNOWN_APPENDER_TYPE;
inline constexpr KivBasResult LOG_E_UNKNOWN_LAYOUT{0xE001001D};
inline constexpr KivBasResult LOG_E_BAD_LOGGER_NAME{0xE0010024};
inline constexpr KivBasResult LOG_E_KEY_EXISTS{0xE0010036};
inline constexpr KivBasResult LOG_E_WRONG_APPENDER_TYPE{0xE0010062};
inline constexpr KivBasResult LOG_E_WRONG_LAYOUT_TYPE{0xE0010063};
inline constexpr KivBasResult LOG_E_LOCKING_UNAVAILABLE{0xE0010076};
inline constexpr KivBasResult LOG_E_LINK_REFUSED = BAS_E_INVALID_ACCESS;
// A configuration file that someone else than the administrators, SYSTEM or the current user owns.
inline constexpr KivBasResult LOG_E_UNTRUSTED_OWNER = BAS_E_NOT_OWNER;
