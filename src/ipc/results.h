#pragma once

#include "base/result.h"

// Overlapped operations.
inline constexpr KivBasResult FMW_S_PENDING{0x60010187};
inline constexpr KivBasResult FMW_S_CANCELLED{0x6001018A};
inline constexpr KivBasResult FMW_W_CANCELLED{0xA001018A};
inline constexpr KivBasResult FMW_W_CANCELLED_BY_FIRST_EVENT{0xA0010193};
inline constexpr KivBasResult FMW_W_CANCELLED_BY_SECOND_EVENT{0xA0010194};
inline constexpr KivBasResult FMW_E_CANCELLED{0xE0010195};
inline constexpr KivBasResult FMW_E_IO_INCOMPLETE{0xC00703E4};

// Pipes and connections.
inline constexpr KivBasResult FMW_E_SHUT_DOWN{0xE0010067};
inline constexpr KivBasResult FMW_E_LISTEN_FAILED{0xE0010184};
inline constexpr KivBasResult FMW_E_PIPE_WAIT_TIMEOUT{0xC0070079};

// The protocol.
inline constexpr KivBasResult FMW_E_BAD_MESSAGE{0xE0010122};
inline constexpr KivBasResult FMW_E_MORE_DATA_NEEDED{0xE0010133};
inline constexpr KivBasResult FMW_E_WRONG_PROTOCOL{0xE001018C};
inline constexpr KivBasResult FMW_E_WRONG_VERSION{0xE001018D};
inline constexpr KivBasResult FMW_E_UNEXPECTED_MESSAGE{0xE001018E};

// Requests.
inline constexpr KivBasResult FMW_E_ALREADY_REGISTERED{0xE0010021};
inline constexpr KivBasResult FMW_W_INTERRUPTED{0xA0010093};
inline constexpr KivBasResult FMW_E_NO_ENDPOINT{0xE0010094};
inline constexpr KivBasResult FMW_E_NOT_CONNECTED{0xE0010127};
