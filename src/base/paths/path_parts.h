#pragma once

#include "base/text/text_buffer.h"

// Takes paths apart as text, without asking the file system. Both '\' and '/' separate components.

inline constexpr KivBasStringView kKivBasPathSeparators = L"\\/";
constexpr bool KivBasIsPathSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

// 3 for "C:\x", 2 for "C:x", 1 for "\x", 0 for "x", and up to the end of the share name for "\\server\share\x".
size_t KivBasPathRootLength(KivBasStringView path);

// Views into the path. Of "C:\dir\a.tar.gz" they give "C:\", "C:\dir", "a.tar.gz", "a.tar" and ".gz".
KivBasStringView KivBasPathRootOf(KivBasStringView path);
KivBasStringView KivBasPathParentViewOf(KivBasStringView path);
KivBasStringView KivBasPathFileNameOf(KivBasStringView path);
KivBasStringView KivBasPathBaseNameOf(KivBasStringView path);
KivBasStringView KivBasPathExtensionOf(KivBasStringView path);

// Splits off the last component, ignoring separators at the end. A single component, rooted or not, is
// BAS_E_INVALID_DATA; the empty path succeeds and sets nothing.
KivBasResult KivBasPathParentView(KivBasStringView path, KivBasStringView& parent, KivBasStringView& last);

// Takes the next component off the front of `rest`; false when none is left. Only '\' separates here.
bool KivBasPathNextComponent(KivBasStringView& rest, KivBasStringView& component);

// The same parts, copied. The path may be the output's own text. The drive is the text before the first ':' followed
// by ":\"; a path without one gives the empty text and BAS_E_INVALID_DATA.
KivBasResult KivBasPathGetRootToBuffer(KivBasStringView path, KivBasStringBuffer out);
KivBasResult KivBasPathGetDriveToBuffer(KivBasStringView path, KivBasStringBuffer out);
KivBasResult KivBasPathGetDirectoryToBuffer(KivBasStringView path, KivBasStringBuffer out);
KivBasResult KivBasPathGetFileNameToBuffer(KivBasStringView path, KivBasStringBuffer out);
KivBasResult KivBasPathGetBaseNameToBuffer(KivBasStringView path, KivBasStringBuffer out);
KivBasResult KivBasPathGetExtensionToBuffer(KivBasStringView path, KivBasStringBuffer out);
// The extension may come with or without its dot. A path that ends in a separator stays as it is.
KivBasResult KivBasPathChangeExtensionToString(KivBasStringView extension, KivBasStringBuffer path);

// The forms that never grow their output. When the text does not fit they leave it empty, answer
// BAS_E_BUFFER_TOO_SMALL and report the capacity needed.
KivBasResult KivBasPathGetRoot(KivBasStringView path, KivBasTextBuffer& out, size_t* needed = nullptr);
KivBasResult KivBasPathGetDrive(KivBasStringView path, KivBasTextBuffer& out, size_t* needed = nullptr);
KivBasResult KivBasPathGetDirectory(KivBasStringView path, KivBasTextBuffer& out, size_t* needed = nullptr);
KivBasResult KivBasPathGetFileName(KivBasStringView path, KivBasTextBuffer& out, size_t* needed = nullptr);
KivBasResult KivBasPathGetBaseName(KivBasStringView path, KivBasTextBuffer& out, size_t* needed = nullptr);
KivBasResult KivBasPathGetExtension(KivBasStringView path, KivBasTextBuffer& out, size_t* needed = nullptr);
KivBasResult KivBasPathChangeExtension(KivBasStringView path, KivBasStringView extension, KivBasTextBuffer& out,
                                       size_t* needed = nullptr);
