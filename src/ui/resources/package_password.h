#pragma once

#include <array>

// The password of setuphtml.zip, with its NUL.
using KivUiPackagePassword = std::array<char, 16>;
KivUiPackagePassword KivUiBuildPackagePassword();
