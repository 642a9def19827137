#include "system/files/nt_path.h"

#include "base/native/ntdll_files.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/text/string.h"

namespace {

constexpr KivBasStringView kLongPathPrefix = L"\\\\?\\";
constexpr KivBasStringView kTwoBackslashes = L"\\\\";
constexpr size_t kDriveLength = 2;

bool StartsWithAndGoesOn(KivBasStringView path, KivBasStringView prefix) {
  return path.Length() > prefix.Length() && path.StartsWith(prefix);
}

bool HasSeparatorAt(KivBasStringView path, size_t index) {
  return index < path.Length() && KivBasIsPathSeparator(path[index]);
}

KivBasResult CopyInto(const KivBasString& text, KivBasUnicodeString& nt_path) {
  if (text.Length() >= kBasCountedStringCapacity) return BAS_E_BAD_LENGTH;
  UNICODE_STRING copy{};
  if (!RtlCreateUnicodeString(&copy, text.CStr())) return BAS_E_OUTOFMEMORY;
  nt_path.Adopt(copy);
  return BAS_OK;
}

KivBasResult PrependCurrentDrive(KivBasString& path) {
  KivBasString directory;
  KIV_TRY(KivBasGetFullPath(L".", directory));
  const size_t colon = directory.FindChar(L':');
  if (colon == kKivBasNotFound) return BAS_E_INVALID_DATA;
  return path.Insert(0, directory.Mid(0, colon + 1));
}

// The prefix lifts the length limit, but also stops the converter from resolving dots and slashes.
KivBasResult MakeLongForm(KivBasString& path) {
  KivBasString long_form;
  KIV_TRY(long_form.Concat(kLongPathPrefix, path));
  KIV_TRY(KivBasGetFullPath(long_form, long_form));

  // Behind the prefix a ".." can climb out of the drive. Without it the converter stops at the root, as it should.
  if (long_form.Mid(kLongPathPrefix.Length()).StartsWith(path.Mid(0, kDriveLength))) path = std::move(long_form);
  return BAS_OK;
}

KivBasResult Convert(KivBasString& path, KivBasUnicodeString& nt_path) {
  if (UNICODE_STRING converted{}; RtlDosPathNameToNtPathName_U(path.CStr(), &converted, nullptr, nullptr)) {
    nt_path.Adopt(converted);
    return BAS_OK;
  }
  if (!path.StartsWith(kTwoBackslashes) || path.Length() < MAX_PATH) return BAS_E_PATH_NOT_FOUND;

  // Older converters refuse a long network path.
  KIV_TRY(path.Replace(0, kTwoBackslashes.Length(), L"\\??\\UNC\\"));
  return CopyInto(path, nt_path);
}

}  // namespace

void KivBasUnicodeString::Adopt(const UNICODE_STRING& string) {
  Free();
  string_ = string;
}

void KivBasUnicodeString::Free() {
  if (string_.Buffer) RtlFreeUnicodeString(&string_);
  string_ = {};
}

bool BasIsNtPath(KivBasStringView path) {
  return StartsWithAndGoesOn(path, L"\\??\\") || StartsWithAndGoesOn(path, L"\\Device\\");
}

KivBasResult BasDosPathToNtPath(KivBasStringView path, KivBasUnicodeString& nt_path) {
  // The system would stop at the NUL and act on a path that nobody named.
  if (!path.Data() || path.Contains(L'\0')) return BAS_E_INVALIDARG;
  if (path.Length() >= kBasCountedStringCapacity) return BAS_E_BAD_LENGTH;

  KivBasString text;
  KIV_TRY(text.Assign(path));
  if (BasIsNtPath(path)) return CopyInto(text, nt_path);

  if (HasSeparatorAt(path, 0) && HasSeparatorAt(path, 1)) {
    if (!path.StartsWith(kTwoBackslashes)) {
      for (wchar_t& ch : text) ch = ch == L'/' ? L'\\' : ch;
    }
    return Convert(text, nt_path);
  }

  if (HasSeparatorAt(path, 0)) KIV_TRY(PrependCurrentDrive(text));
  if (text.View().IsAbsolutePath() && !text.StartsWith(kTwoBackslashes)) KIV_TRY(MakeLongForm(text));
  return Convert(text, nt_path);
}
