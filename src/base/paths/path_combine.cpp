#include "base/paths/path_combine.h"

#include "base/native/ntdll_files.h"
#include "base/paths/path_parts.h"
#include "base/text/string.h"

namespace {

constexpr size_t kDriveLength = 2;

KivBasStringView SeparatorAfter(KivBasStringView path) {
  return path.IsEmpty() || KivBasIsPathSeparator(path.Back()) ? L"" : L"\\";
}

bool IsRooted(KivBasStringView path) { return !path.IsEmpty() && KivBasIsPathSeparator(path.Front()); }

KivBasResult QueryFullPath(const KivBasString& path, KivBasTextBuffer& out, size_t* needed) {
  const ULONG bytes = RtlGetFullPathName_U(path.CStr(), out.Capacity() * sizeof(wchar_t), out.Data(), nullptr);
  const size_t count = bytes / sizeof(wchar_t);
  if (count == 0) return BAS_E_FAIL;
  if (count < out.Capacity()) return out.SetLength(count);
  if (needed) *needed = count + 1;
  return BAS_E_BUFFER_TOO_SMALL;
}

}  // namespace

KivBasResult KivBasPathCombine(KivBasStringView base, KivBasStringView relative, KivBasStringBuffer out) {
  const bool base_has_drive = base.IsAbsolutePath() && base[1] == L':';
  if (base_has_drive && IsRooted(relative) && !relative.IsAbsolutePath()) {
    return out.Concat(base.Left(kDriveLength), relative);
  }
  return KivBasPathCombineToBuffer(base, relative, out);
}

KivBasResult KivBasPathCombineToBuffer(KivBasStringView base, KivBasStringView relative, KivBasStringBuffer out) {
  if (relative.IsEmpty()) return out.Assign(base);
  if (IsRooted(relative) || relative.IsAbsolutePath()) return out.Assign(relative);
  return out.Concat(base, SeparatorAfter(base), relative);
}

KivBasResult KivBasPathAppendComponent(KivBasStringView component, KivBasStringBuffer path) {
  return path.Append(SeparatorAfter(path.View()), component);
}

KivBasResult KivBasPathJoin(std::initializer_list<KivBasStringView> components, KivBasStringBuffer out) {
  KivBasString path;
  for (const KivBasStringView component : components) KIV_TRY(KivBasPathAppendComponent(component, path));
  return out.MoveFrom(path.AsStringBuffer());
}

KivBasResult KivBasGetFullPath(KivBasStringView path, KivBasStringBuffer out) {
  KivBasString terminated;
  KIV_TRY(terminated.Assign(path));
  KivBasString full;
  KIV_TRY(full.SetLength(MAX_PATH));
  KIV_TRY(KivBasFillAndGrow(
      [&](KivBasTextBuffer& fixed, size_t* needed) { return QueryFullPath(terminated, fixed, needed); }, full));
  return out.Assign(full);
}
