#include "base/paths/path_checks.h"

#include <algorithm>
#include <iterator>

#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"

namespace {

// The superscript digits count as digits to Windows here.
constexpr KivBasStringView kDeviceNames[] = {L"AUX",  L"PRN",  L"CON",  L"NUL",       L"CONIN$",    L"CONOUT$",
                                             L"COM1", L"COM2", L"COM3", L"COM4",      L"COM5",      L"COM6",
                                             L"COM7", L"COM8", L"COM9", L"COM\u00B9", L"COM\u00B2", L"COM\u00B3",
                                             L"LPT1", L"LPT2", L"LPT3", L"LPT4",      L"LPT5",      L"LPT6",
                                             L"LPT7", L"LPT8", L"LPT9", L"LPT\u00B9", L"LPT\u00B2", L"LPT\u00B3"};
constexpr KivBasStringView kForbiddenCharacters = L"\"*<>?|:";

// The first character from `from` on that Windows holds in no name: those above, and the controls but NUL.
size_t FindForbidden(KivBasStringView text, size_t from = 0) {
  for (size_t i = from; i < text.Length(); ++i) {
    if ((text[i] != 0 && text[i] < L' ') || kForbiddenCharacters.Contains(text[i])) return i;
  }
  return kKivBasNotFound;
}

bool AnyComponent(KivBasStringView path, bool (*matches)(KivBasStringView component)) {
  while (!path.IsEmpty()) {
    const KivBasStringView component = path.Left(path.FindFirstOf(kKivBasPathSeparators));
    if (matches(component)) return true;
    path = path.Mid(component.Length() + 1);
  }
  return false;
}

// Windows opens the device for such a name whatever extension follows it, and with blanks before the extension.
bool IsDeviceName(KivBasStringView name) {
  const KivBasStringView stem = name.Left(name.FindChar(L'.')).TrimmedRight(L" ");
  return KivBasMatchReservedName(stem, kDeviceNames, std::size(kDeviceNames));
}
bool IsDotName(KivBasStringView name) { return name == L"." || name == L".."; }
bool IsLongRunOfDots(KivBasStringView name) { return name.StartsWith(L"...") && name.TrimmedLeft(L".").IsEmpty(); }

// Windows drops blanks and dots from the end of a name, so such a name is not the one written: "a.dll." would be
// "a.dll", and ".. " the folder above. A lone "." is the folder itself.
bool WouldBeTrimmed(KivBasStringView name) { return name != L"." && (name.EndsWith(L".") || name.EndsWith(L" ")); }

bool StartsWithDriveRoot(KivBasStringView path) {
  return path.Length() > 2 && path[1] == L':' && KivBasIsPathSeparator(path[2]);
}

// The next component that names something, taken from the front of `rest`: empty ones and "." name the folder.
KivBasStringView TakeComponent(KivBasStringView& rest) {
  while (!rest.IsEmpty()) {
    const KivBasStringView component = rest.Left(rest.FindFirstOf(kKivBasPathSeparators));
    rest = rest.Mid(component.Length() + 1);
    if (!component.IsEmpty() && component != L".") return component;
  }
  return {};
}

bool IsDotsAndBlanks(KivBasStringView name) { return !name.IsEmpty() && name.TrimmedLeft(L". ").IsEmpty(); }

bool StartsWithDriveLetterRoot(KivBasStringView path) {
  const wchar_t letter = path.IsEmpty() ? L'\0' : static_cast<wchar_t>(path[0] | 0x20);
  return letter >= L'a' && letter <= L'z' && StartsWithDriveRoot(path);
}

// "\\.\" and "//?/" name devices, and "\\?\" is asked for on its own.
bool StartsWithServerAndShare(KivBasStringView path) {
  if (path.Length() < 2 || !KivBasIsPathSeparator(path[0]) || !KivBasIsPathSeparator(path[1])) return false;
  const KivBasStringView server = path.Mid(2).Left(path.Mid(2).FindFirstOf(kKivBasPathSeparators));
  const KivBasStringView rest = path.Mid(2 + server.Length());
  return !server.IsEmpty() && server != L"." && server != L"?" && rest.Length() > 1 && !KivBasIsPathSeparator(rest[1]);
}

}  // namespace

bool KivBasIsSafeRelativeName(KivBasStringView name) {
  const bool names_the_folder = name.TrimmedLeft(L". \\/").IsEmpty();
  return !names_the_folder && !KivBasIsPathSeparator(name.Front()) && FindForbidden(name) == kKivBasNotFound &&
         !name.Contains(L'\0') && !AnyComponent(name, WouldBeTrimmed) && !name.HasReservedDeviceName();
}

bool KivBasIsWholePath(KivBasStringView path) {
  const bool whole_start = StartsWithDriveLetterRoot(path) || StartsWithServerAndShare(path) ||
                           (path.StartsWith(LR"(\\?\)") && path.Length() > 4);
  return whole_start && !path.Contains(L'\0') && !AnyComponent(path, IsDotsAndBlanks);
}

int KivBasCompareFileNames(KivBasStringView a, KivBasStringView b) {
  for (;;) {
    const KivBasStringView one = TakeComponent(a);
    const KivBasStringView other = TakeComponent(b);
    if (one.IsEmpty() || other.IsEmpty()) return static_cast<int>(!one.IsEmpty()) - static_cast<int>(!other.IsEmpty());
    if (const int order = KivBasCompareTextNoCase(one, other); order != 0) return order;
  }
}

KivBasResult KivBasFindRepeatedName(const KivBasVector<KivBasStringView>& names, size_t& earlier, size_t& later) {
  earlier = later = kKivBasNotFound;
  KivBasVector<size_t> order;
  KIV_TRY(order.Resize(names.Size()));
  for (size_t i = 0; i < names.Size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&names](size_t a, size_t b) {
    const int compared = KivBasCompareFileNames(names[a], names[b]);
    return compared != 0 ? compared < 0 : a < b;
  });
  // Those of one name lie side by side, in the order of the list.
  for (size_t i = 1; i < order.Size(); ++i) {
    if (order[i] >= later || KivBasCompareFileNames(names[order[i - 1]], names[order[i]]) != 0) continue;
    earlier = order[i - 1];
    later = order[i];
  }
  return BAS_OK;
}

bool KivBasPathHasDotComponent(KivBasStringView path) { return AnyComponent(path, IsDotName); }

bool KivBasPathHasTrimmedComponent(KivBasStringView path) { return AnyComponent(path, WouldBeTrimmed); }

bool KivBasMatchReservedName(KivBasStringView component, const KivBasStringView* names, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (KivBasEqualsNoCase(component, names[i])) return true;
  }
  return false;
}

template <typename Char>
bool KivBasBasicStringView<Char>::IsAbsolutePath() const {
  if (length_ < 2) return false;
  return Mid(1) == L":" || StartsWithDriveRoot(*this) ||
         (KivBasIsPathSeparator(data_[0]) && KivBasIsPathSeparator(data_[1]));
}

template <typename Char>
bool KivBasBasicStringView<Char>::HasReservedDeviceName() const {
  return AnyComponent(*this, IsDeviceName);
}

template <typename Char>
bool KivBasBasicStringView<Char>::IsValidFilePath() const {
  const View path = Left(FindChar(0));
  if (!data_ || HasReservedDeviceName() || path.HasReservedDeviceName()) return false;
  size_t forbidden = FindForbidden(path);
  if (forbidden == 1 && StartsWithDriveRoot(path)) forbidden = FindForbidden(path, 2);
  return forbidden == kKivBasNotFound && !AnyComponent(path, IsLongRunOfDots);
}

template bool KivBasStringView::IsAbsolutePath() const;
template bool KivBasStringView::HasReservedDeviceName() const;
template bool KivBasStringView::IsValidFilePath() const;
