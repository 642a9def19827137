#include "system/files/directories.h"

#include "base/containers/vector.h"
#include "base/object/scope_guard.h"
#include "base/paths/path_parts.h"
#include "system/files/attributes.h"
#include "system/files/delete.h"
#include "system/files/open_file.h"
#include "system/security/security_descriptor.h"

namespace {

using PathList = KivBasVector<KivBasStringView>;

// Empty when there is no parent that could be created: at a root, a share or the first relative component.
KivBasStringView ParentOf(KivBasStringView path) {
  const size_t separator = path.FindLastSeparator();
  if (separator == kKivBasNotFound) return {};
  const KivBasStringView parent = path.Left(separator).TrimmedRight(kKivBasPathSeparators);
  return parent.Length() <= KivBasPathRootLength(path) || parent.Back() == L':' ? KivBasStringView() : parent;
}

// Deepest first.
KivBasResult FindMissingParents(KivBasStringView path, PathList& missing) {
  for (path = ParentOf(path); !path.IsEmpty() && Failed(KivBasDirectoryExists(path)); path = ParentOf(path))
    KIV_TRY(missing.PushBack(path));
  return BAS_OK;
}

void RemoveInReverse(PathList& directories) {
  while (!directories.IsEmpty() && Succeeded(KivBasRemoveDirectory(directories.Back()))) directories.PopBack();
}

KivBasResult CreateWithParents(KivBasStringView path, KivBasSecurityDescriptor* security) {
  PathList missing;
  PathList created;
  KIV_TRY(FindMissingParents(path, missing));
  KIV_TRY(created.Reserve(missing.Size()));

  KivBasScopeGuard undo([&] { RemoveInReverse(created); });
  for (; !missing.IsEmpty(); missing.PopBack()) {
    const KivBasResult result = KivBasCreateDirectory(missing.Back());
    // Somebody else was quicker, or the parent is a ".." that exists by now.
    if (result == BAS_E_ALREADY_EXISTS && Succeeded(KivBasDirectoryExists(missing.Back()))) continue;
    KIV_TRY(result);
    KIV_TRY(created.PushBack(missing.Back()));
  }
  KIV_TRY(KivBasCreateDirectory(path, security));
  undo.Dismiss();
  return BAS_OK;
}

}  // namespace

KivBasResult KivBasCreateDirectory(KivBasStringView path, KivBasSecurityDescriptor* security) {
  SECURITY_DESCRIPTOR* descriptor = nullptr;
  if (security) KIV_TRY(security->GetSize(descriptor));

  KivBasHandle directory;
  return KivBasOpenFile(path,
                        {.access = SYNCHRONIZE | FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA,
                         .share = 0,
                         .disposition = FILE_CREATE,
                         .options = FILE_DIRECTORY_FILE,
                         .attributes = FILE_ATTRIBUTE_DIRECTORY,
                         .security_descriptor = descriptor},
                        directory);
}

KivBasResult KivBasCreateDirectoryTree(KivBasStringView path, KivBasCreateParents parents,
                                       KivBasSecurityDescriptor* security) {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  if (path.Length() > 1 && KivBasIsPathSeparator(path.Back())) path = path.Left(path.Length() - 1);
  return parents == KivBasCreateParents::kYes ? CreateWithParents(path, security)
                                              : KivBasCreateDirectory(path, security);
}

KivBasResult KivBasEnsureDirectory(KivBasStringView path, KivBasSecurityDescriptor* security) {
  if (Succeeded(KivBasDirectoryExists(path))) return BAS_OK;
  const KivBasResult result = KivBasCreateDirectoryTree(path, KivBasCreateParents::kYes, security);
  return result == BAS_E_ALREADY_EXISTS && Succeeded(KivBasDirectoryExists(path)) ? BAS_OK : result;
}
