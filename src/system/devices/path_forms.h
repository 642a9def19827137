#pragma once

// Tells the forms of a path apart by its text alone. Every view that comes out lies in the path that went in.

#include <optional>

#include "base/text/string_view.h"

inline constexpr KivBasStringView kKivBasLanmanRedirector = L"\\Device\\LanmanRedirector\\";

struct KivBasPathClass {
  KivBasStringView view;  // The path without its \??\ or \\? prefix.
  bool is_dos = false;
  bool is_unc = false;  // The view is \\server\... when it is DOS too, else \UNC\server\...
};

// BAS_E_INVALIDARG for a relative path, BAS_E_UNSUPPORTED_TYPE for one that begins with \\.\ .
KivBasResult KivBasClassifyPath(KivBasStringView path, KivBasPathClass& path_class);

// The tail that is in DOS form, if there is one. A network path is reduced to \server\share, with one backslash.
std::optional<KivBasStringView> KivBasFindFileNamePart(KivBasStringView path);

// What follows the device in the path, when the path is the device or lies on it.
std::optional<KivBasStringView> KivBasPathBehindDevice(KivBasStringView path, KivBasStringView device);

// A redirector puts components such as ";Z:0000000000012345" or "Z:" in front of the server's name. The first function
// skips one that begins with ';'. The second skips them all and notes the drive, if they name one.
KivBasStringView KivBasSkipLogonComponent(KivBasStringView path);
KivBasStringView KivBasSkipRedirectorDrivePrefix(KivBasStringView path, wchar_t* drive_letter = nullptr);
