#include "system/files/long_path.h"

#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "system/files/directory_enumerator.h"

namespace {

bool MayBeShortName(KivBasStringView component) {
  constexpr size_t kMaxBaseName = 8;
  constexpr size_t kMaxExtension = 3;
  if (component == L"." || component == L"..") return false;
  // The lookup would answer with the name of some other entry.
  if (component.FindFirstOf(L"/*?<>\"") != kKivBasNotFound) return false;
  const size_t dot = component.FindLastChar(L'.');
  return component.Length() <= kMaxBaseName || (dot <= kMaxBaseName && component.Length() - dot - 1 <= kMaxExtension);
}

}  // namespace

KivBasResult KivBasPathRebuildFromDisk(KivBasStringView path, KivBasString& long_path) {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasString rebuilt;
  KIV_TRY(rebuilt.Assign(KivBasPathRootOf(path)));

  KivBasStringView rest = path.Mid(rebuilt.Length());
  for (KivBasStringView component; KivBasPathNextComponent(rest, component);) {
    const KivBasStringView before = path.Left(component.begin() - path.begin());
    if (before.EndsWith(L"\\")) KIV_TRY(KivBasPathAppendComponent({}, rebuilt));

    KivBasDirectoryEntry entry;
    const bool found = MayBeShortName(component) &&
                       Succeeded(KivBasDirectoryWalk::Run(path.Left(before.Length() + component.Length()), entry));
    KIV_TRY(rebuilt.Append(found ? entry.GetName() : component));
  }
  if (path.EndsWith(L"\\")) KIV_TRY(KivBasPathAppendComponent({}, rebuilt));
  long_path = std::move(rebuilt);
  return BAS_OK;
}

KivBasResult KivBasPathResolveLongName(KivBasStringView path, KivBasTextBuffer& long_path, size_t* needed) {
  KivBasString text;
  KIV_TRY(KivBasPathRebuildFromDisk(path, text));
  return KivBasTextBufferAssign(text, long_path, needed);
}

KivBasResult KivBasPathResolveLongNameToBuffer(KivBasStringView path, KivBasStringBuffer long_path) {
  KivBasString text;
  KIV_TRY(KivBasPathRebuildFromDisk(path, text));
  return long_path.MoveFrom(text.AsStringBuffer());
}
