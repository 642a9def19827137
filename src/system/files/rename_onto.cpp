#include "system/files/rename_onto.h"

#include "system/files/open_file.h"

namespace {

constexpr ULONG kDataOptions = FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT;

// An entry that is there, opened to look at and to change its attributes where that is allowed. A link, or a file that
// has another name elsewhere and so may be another user's, gives BAS_E_NOT_SUPPORTED.
KivBasResult OpenOwnEntry(const KivBasCheckedFolder& folder, KivBasStringView name, KivBasHandle& entry,
                          bool& may_change) {
  KivBasOpenRequest request{.access = FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                            .options = kDataOptions};
  KivBasResult opened = folder.OpenEntry(name, request, entry);
  may_change = opened != BAS_E_ACCESS_DENIED;
  if (!may_change) {
    request.access &= ~FILE_WRITE_ATTRIBUTES;
    opened = folder.OpenEntry(name, request, entry);
  }
  KIV_TRY(opened);
  FILE_STANDARD_INFORMATION standard{};
  return KivBasRefuseShared(entry.Get(), standard);
}

// No attributes at all would leave them unchanged.
KivBasResult SetAttributes(HANDLE file, ULONG attributes) {
  attributes &= ~ULONG{FILE_ATTRIBUTE_NORMAL};
  const FILE_BASIC_INFORMATION basic{.FileAttributes = attributes == 0 ? ULONG{FILE_ATTRIBUTE_NORMAL} : attributes};
  return NtResult(BasSetFileInformation(file, FileBasicInformation, basic));
}

class ReadOnlyCleared {
 public:
  ReadOnlyCleared(const KivBasCheckedFolder& folder, KivBasStringView name) : folder_(folder), name_(name) {}
  ReadOnlyCleared(const ReadOnlyCleared&) = delete;
  ReadOnlyCleared& operator=(const ReadOnlyCleared&) = delete;
  ~ReadOnlyCleared() { Restore(); }

  // A file that is not read-only, or whose attributes may not be changed, is left as it is.
  KivBasResult Clear() {
    KivBasHandle file;
    bool may_change = false;
    KIV_TRY(OpenOwnEntry(folder_, name_, file, may_change));
    FILE_BASIC_INFORMATION basic{};
    KIV_TRY(NtResult(BasQueryFileInformation(file.Get(), FileBasicInformation, basic)));
    if ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0 || !may_change) return BAS_OK;
    FILE_INTERNAL_INFORMATION identity{};
    KIV_TRY(NtResult(BasQueryFileInformation(file.Get(), FileInternalInformation, identity)));
    KIV_TRY(SetAttributes(file.Get(), basic.FileAttributes & ~ULONG{FILE_ATTRIBUTE_READONLY}));
    identity_ = identity.IndexNumber;
    attributes_ = basic.FileAttributes;
    cleared_ = true;
    return BAS_OK;
  }

  bool IsCleared() const { return cleared_; }

  // The file was replaced.
  void Dismiss() { cleared_ = false; }

 private:
  void Restore() const {
    KivBasHandle file;
    bool may_change = false;
    FILE_INTERNAL_INFORMATION identity{};
    if (!cleared_ || Failed(OpenOwnEntry(folder_, name_, file, may_change)) || !may_change ||
        Failed(NtResult(BasQueryFileInformation(file.Get(), FileInternalInformation, identity))) ||
        identity.IndexNumber != identity_)
      return;
    (void)SetAttributes(file.Get(), attributes_);
  }

  const KivBasCheckedFolder& folder_;
  const KivBasStringView name_;
  ULONGLONG identity_ = 0;
  ULONG attributes_ = 0;
  bool cleared_ = false;
};

}  // namespace

KivBasResult KivBasRenameOnto(const KivBasCheckedFolder& folder, KivBasStringView name,
                              const KivBasCallable<KivBasResult()>& rename) {
  const KivBasResult renamed = rename();
  if (renamed != BAS_E_ACCESS_DENIED) return renamed;
  ReadOnlyCleared read_only(folder, name);
  KIV_TRY(read_only.Clear());
  if (!read_only.IsCleared()) return renamed;
  KIV_TRY(rename());
  read_only.Dismiss();
  return BAS_OK;
}
