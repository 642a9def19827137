#pragma once

#include "base/text/string_buffer.h"

inline constexpr KivBasStringView kMimeTypeHtml = L"text/html";
inline constexpr KivBasStringView kMimeTypeScript = L"text/javascript";

// By the path's extension. One that is not known gives BAS_E_INVALIDARG and leaves the type alone.
KivBasResult KivUiMimeType(KivBasStringView path, KivBasStringBuffer type);
