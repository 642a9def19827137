#include "system/files/checked_folder.h"

#include <algorithm>

#include "base/outcomes.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "system/files/directories.h"
#include "system/files/nt_path.h"
#include "system/files/open_file.h"
#include "system/files/rename_onto.h"
#include "system/files/temp_names.h"
#include "system/files/trusted_link.h"
#include "system/files/trusted_to_change.h"
#include "system/folders/known_folders.h"
#include "system/security/owner.h"
#include "system/security/protected_object.h"

namespace {

// The walk reads each folder's descriptor to judge it.
constexpr ACCESS_MASK kFolderAccess =
    FILE_TRAVERSE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
constexpr ULONG kFolderOptions = FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT;

// A drive's root keeps its backslash: without it the name is the volume's.
KivBasStringView WithoutTrailingBackslash(KivBasStringView folder) {
  return folder.EndsWith(L":\\") ? folder : folder.TrimmedRight(L"\\");
}

bool IsAtOrBelow(KivBasStringView path, KivBasStringView folder) {
  folder = folder.TrimmedRight(L"\\");
  if (folder.IsEmpty() || !KivBasStartsWithNoCase(path, folder)) return false;
  return path.Length() == folder.Length() || path[folder.Length()] == L'\\';
}

// The folder that holds an entry. A drive's root keeps its backslash, and is its own parent.
KivBasStringView ParentOf(KivBasStringView nt_path) {
  const size_t separator = nt_path.FindLastChar(L'\\');
  if (separator == kKivBasNotFound || nt_path.EndsWith(L":\\")) return nt_path;
  const KivBasStringView parent = nt_path.Left(separator);
  return parent.EndsWith(L":") ? nt_path.Left(separator + 1) : parent;
}

// Which of the roots a walk starts from. The temporary folder and the common application data are the system's, and are
// opened as they are; the way to the install base, and to the folder above one outside them all, is walked from the
// drive's root.
enum class RootKind { kTemporary, kCommonData, kInstallBase, kNone };

// The longest of the roots that holds the folder, the install base where it is as long as another; without one, the
// folder above it.
class Roots {
 public:
  KivBasResult Find(KivBasStringView nt_folder, KivBasStringView base, KivBasStringView& root, RootKind& kind) {
    KivBasString folder;
    if (Succeeded(KivBasGetTempDirectoryToBuffer(folder))) KIV_TRY(BasDosPathToNtPath(folder, temp_));
    if (Succeeded(KivBasGetKnownFolder(KivBasFolderId::kCommonAppData, folder)))
      KIV_TRY(BasDosPathToNtPath(folder, data_));
    if (!base.IsEmpty()) KIV_TRY(BasDosPathToNtPath(base, base_));
    root = {};
    kind = RootKind::kNone;
    for (const auto& [candidate, candidate_kind] :
         {std::pair{temp_.View(), RootKind::kTemporary}, {data_.View(), RootKind::kCommonData}}) {
      if (IsAtOrBelow(nt_folder, candidate) && candidate.Length() > root.Length()) {
        root = WithoutTrailingBackslash(candidate);
        kind = candidate_kind;
      }
    }
    // What is written below the install base is to stay there, whatever other root the base also lies in or is: a
    // base that is the common application data is no folder of the system's, nor is what another user made in it.
    if (IsAtOrBelow(nt_folder, base_.View()) && base_.View().TrimmedRight(L"\\").Length() >= root.Length()) {
      root = WithoutTrailingBackslash(base_.View());
      kind = RootKind::kInstallBase;
    }
    if (root.IsEmpty()) root = ParentOf(nt_folder);
    return BAS_OK;
  }

  bool IsTemporary(KivBasStringView nt_folder) const { return IsAtOrBelow(nt_folder, temp_.View()); }
  bool IsCommonData(KivBasStringView nt_folder) const { return IsAtOrBelow(nt_folder, data_.View()); }

 private:
  KivBasUnicodeString temp_, data_, base_;
};

// A file where a folder of the path should be leaves nothing below it, as the system says of such a path.
KivBasResult NothingBelowAFile(bool make, KivBasResult opened) {
  return !make && opened == KivBasResultFromNtStatus(STATUS_NOT_A_DIRECTORY) ? BAS_E_PATH_NOT_FOUND : opened;
}

KivBasResult OpenRoot(KivBasStringView nt_folder, bool make, KivBasHandle& folder) {
  UNICODE_STRING name;
  KIV_TRY(BasCountedStringOf(nt_folder, name));
  const KivBasOpenRequest request{.access = kFolderAccess, .options = kFolderOptions};
  KivBasResult opened = NtResult(KivBasOpenNtFile(nullptr, name, request, folder));
  if (make && KivBasIsNotThere(opened)) {
    KIV_TRY(KivBasEnsureDirectory(nt_folder));
    opened = NtResult(KivBasOpenNtFile(nullptr, name, request, folder));
  }
  return NothingBelowAFile(make, opened);
}

// "\??\C:\": the way from there on is walked.
constexpr size_t kDriveRootLength = 7;

bool StartsAtADrive(KivBasStringView nt_path) {
  return nt_path.Length() >= kDriveRootLength && nt_path.StartsWith(L"\\??\\") && nt_path[5] == L':' &&
         nt_path[6] == L'\\';
}

bool IsOneName(KivBasStringView name) {
  return !name.IsEmpty() && name != L"." && name != L".." && name.FindFirstOf(L"\\/") == kKivBasNotFound;
}

// Wine shows a link only to a query by name, and answers it only for an object path: `path` leads to the entry.
KivBasResult LocateBelow(HANDLE folder, KivBasStringView path, KivBasStringView name, KivBasEntryLocation& location) {
  if (!IsOneName(name)) return BAS_E_INVALIDARG;
  UNICODE_STRING whole;
  KIV_TRY(BasCountedStringOf(path, whole));
  location = {.parent = folder, .listed_as_link = KivBasIsListedAsLink(nullptr, whole)};
  return BasCountedStringOf(name, location.name);
}

KivBasResult RefuseLink(HANDLE opened) {
  bool is_link = false;
  KIV_TRY(NtResult(KivBasQueryIsLink(opened, is_link)));
  return is_link ? BAS_E_NOT_SUPPORTED : BAS_OK;
}

// An open that the system answered by following a link is refused as that link, and so is one that found a file where
// a link to a folder was listed, or the other way round.
bool FollowedTheLink(const KivBasEntryLocation& location, NTSTATUS status) {
  return status == STATUS_NOT_SUPPORTED ||
         (location.listed_as_link && (status == STATUS_FILE_IS_A_DIRECTORY || status == STATUS_NOT_A_DIRECTORY));
}

KivBasResult OpenLocated(const KivBasEntryLocation& location, const KivBasOpenRequest& request, KivBasHandle& entry) {
  KivBasHandle opened;
  const NTSTATUS status = KivBasOpenWithoutFollowing(location, request, opened);
  KIV_TRY(FollowedTheLink(location, status) ? BAS_E_NOT_SUPPORTED : NtResult(status));
  KIV_TRY(RefuseLink(opened.Get()));
  entry = std::move(opened);
  return BAS_OK;
}

// Whether no one but those may change the folder or what it holds, or where `rights` says so, hold those rights.
bool PassesTheProtectedCheck(HANDLE object, const KivBasTrustedSids& trusted) {
  KivBasSid owner;
  return Succeeded(KivBasRequireProtected(object, trusted.View(), owner));
}

bool PassesTheProtectedCheck(HANDLE object, const KivBasTrustedSids& trusted, ACCESS_MASK rights) {
  KivBasSid owner;
  return Succeeded(KivBasRequireProtected(object, trusted.View(), rights, owner));
}

// What a walk does at a folder on the way that is missing.
enum class AtMissing { kFail, kMake, kStop };

// How a walk from the drive's root goes.
struct Way {
  AtMissing at_missing = AtMissing::kFail;
  // Where what is written below must stay there, as below the install base: a folder on the way that someone else may
  // rename or delete, or in which they may rename or delete what it holds, ends the walk with BAS_E_NOT_SUPPORTED
  // before anything is made below it, and each folder that the walk makes gets this descriptor in the call that
  // makes it.
  const SECURITY_DESCRIPTOR* kept = nullptr;
  // The links followed so far, which a loop of links would make endless.
  int links = 0;
};

// As many as the system itself follows in one name.
constexpr int kMostLinks = 31;

KivBasResult OpenAlongTrustedWay(KivBasStringView nt_root, Way way, KivBasHandle& folder, bool& unmovable);

// Whether someone else may rename or delete the folder, or what the folder holds.
bool StaysPut(HANDLE object, const KivBasTrustedSids& trusted) {
  return PassesTheProtectedCheck(object, trusted, kKivBasMovingRights);
}
bool KeepsWhatItHolds(HANDLE object, const KivBasTrustedSids& trusted) {
  return PassesTheProtectedCheck(object, trusted, kKivBasMovingChildRights);
}

// Goes on from a link on the way to where it leads, judged on the very handle that is used (KivBasFollowTrustedLink).
// A link that was opened itself may no more be moved by others than a folder.
KivBasResult FollowLink(const KivBasEntryLocation& location, KivBasHandle& link, const KivBasOpenRequest& request,
                        const Way& way, const KivBasTrustedSids& trusted, KivBasHandle& folder, bool& unmovable) {
  if (way.links >= kMostLinks) return BAS_E_NOT_SUPPORTED;
  KivBasFollowedLink followed;
  KIV_TRY(KivBasFollowTrustedLink(location, link, request, followed));
  if (followed.folder) {
    folder = std::move(followed.folder);
    unmovable = StaysPut(folder.Get(), trusted);
    return BAS_OK;
  }
  const bool link_stays = StaysPut(link.Get(), trusted);
  if (way.kept != nullptr && !link_stays) return BAS_E_NOT_SUPPORTED;
  // Where it leads is reached as any way is, and is made nowhere: the walk goes on below it.
  Way onward = way;
  onward.at_missing = AtMissing::kFail;
  ++onward.links;
  KIV_TRY(OpenAlongTrustedWay(WithoutTrailingBackslash(followed.target), onward, folder, unmovable));
  unmovable = unmovable && link_stays;
  return BAS_OK;
}

// Opens a root outside the system's folders through each folder on its way from the drive's root, or the last of them
// that is there where the way says so. `unmovable` tells whether no one else may rename or delete any of them, which
// is not known of a root elsewhere than on a drive.
KivBasResult OpenAlongTrustedWay(KivBasStringView nt_root, Way way, KivBasHandle& folder, bool& unmovable) {
  const bool make = way.at_missing == AtMissing::kMake;
  unmovable = false;
  if (!StartsAtADrive(nt_root)) {
    if (way.kept != nullptr) return BAS_E_NOT_SUPPORTED;
    return OpenRoot(nt_root, make, folder);
  }
  KivBasTrustedSids trusted;
  KIV_TRY(KivBasTrustedToChange(trusted));
  KIV_TRY(OpenRoot(nt_root.Left(kDriveRootLength), false, folder));
  bool moved_by_none = true;
  KivBasStringView rest = nt_root.Mid(kDriveRootLength);
  for (KivBasStringView component; KivBasPathNextComponent(rest, component);) {
    const bool keeps = KeepsWhatItHolds(folder.Get(), trusted);
    if (way.kept != nullptr && !keeps) return BAS_E_NOT_SUPPORTED;
    KivBasEntryLocation location;
    KIV_TRY(LocateBelow(folder.Get(), nt_root.Left(component.end() - nt_root.Data()), component, location));
    const KivBasOpenRequest request{.access = kFolderAccess,
                                    .disposition = make ? ULONG{FILE_OPEN_IF} : ULONG{FILE_OPEN},
                                    .options = kFolderOptions,
                                    .security_descriptor = way.kept};
    KivBasHandle opened, inner;
    const NTSTATUS status = KivBasOpenWithoutFollowing(location, request, opened);
    if (way.at_missing == AtMissing::kStop &&
        (status == STATUS_OBJECT_NAME_NOT_FOUND || status == STATUS_OBJECT_PATH_NOT_FOUND))
      break;
    bool is_link = FollowedTheLink(location, status);
    if (!is_link) {
      KIV_TRY(NothingBelowAFile(make, NtResult(status)));
      KIV_TRY(NtResult(KivBasQueryIsLink(opened.Get(), is_link)));
    }
    bool stays = false;
    if (is_link) {
      KIV_TRY(FollowLink(location, opened, request, way, trusted, inner, stays));
    } else {
      inner = std::move(opened);
      stays = StaysPut(inner.Get(), trusted);
    }
    if (way.kept != nullptr && !stays) return BAS_E_NOT_SUPPORTED;
    moved_by_none = moved_by_none && stays && keeps;
    folder = std::move(inner);
  }
  unmovable = moved_by_none;
  return BAS_OK;
}

// Opens, or where `make` says makes, one level below `folder`, which it then replaces. `path` ends with the component.
// With `made` the level is made where it can be, and `made` tells whether it was.
KivBasResult EnterFolder(KivBasStringView path, KivBasStringView component, bool make, KivBasHandle& folder,
                         bool* made = nullptr) {
  KivBasEntryLocation location;
  KIV_TRY(LocateBelow(folder.Get(), path, component, location));
  KivBasHandle inner;
  if (made) {
    const KivBasResult created =
        OpenLocated(location, {.access = kFolderAccess, .disposition = FILE_CREATE, .options = kFolderOptions}, inner);
    *made = Succeeded(created);
    if (created != BAS_E_ALREADY_EXISTS) KIV_TRY(created);
  }
  if (!inner) {
    const ULONG disposition = make ? FILE_OPEN_IF : FILE_OPEN;
    KIV_TRY(NothingBelowAFile(
        make, OpenLocated(location, {.access = kFolderAccess, .disposition = disposition, .options = kFolderOptions},
                          inner)));
  }
  folder = std::move(inner);
  return BAS_OK;
}

}  // namespace

KivBasResult KivBasCheckedFolder::Open(KivBasStringView folder, KivBasStringView base) {
  return OpenWith(folder, base, Missing::kMake);
}

KivBasResult KivBasCheckedFolder::OpenExisting(KivBasStringView folder, KivBasStringView base) {
  return OpenWith(folder, base, Missing::kFail);
}

KivBasResult KivBasCheckedFolder::OpenWith(KivBasStringView folder, KivBasStringView base, Missing missing) {
  folder_.Reset();
  new_ = false;
  temporary_ = false;
  common_data_ = false;
  unchangeable_ = false;
  if (folder.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(folder, nt_path));
  const KivBasStringView nt_folder = WithoutTrailingBackslash(nt_path.View());
  KIV_TRY(nt_path_.Assign(nt_folder));
  KIV_TRY(given_.Assign(folder));
  KIV_TRY(base_.Assign(base));

  Roots roots;
  KivBasStringView root;
  RootKind kind = RootKind::kNone;
  KIV_TRY(roots.Find(nt_folder, base, root, kind));
  KivBasHandle opened;
  const bool make = missing == Missing::kMake;
  const bool systems = kind == RootKind::kTemporary || kind == RootKind::kCommonData;
  // What is written below the install base is to stay there, and the way to it is judged as it is walked.
  const bool keeps = make && kind == RootKind::kInstallBase;
  KivBasProtectedFolderDescriptor kept;
  if (keeps) KIV_TRY(kept.Build());
  // The temporary folder is the user's own, and every user may add to the common application data.
  bool unmovable = kind == RootKind::kTemporary;
  KIV_TRY(systems ? OpenRoot(root, make, opened)
                  : OpenAlongTrustedWay(root,
                                        {.at_missing = make ? AtMissing::kMake : AtMissing::kFail,
                                         .kept = keeps ? kept.native() : nullptr},
                                        opened, unmovable));

  KivBasTrustedSids trusted;
  KIV_TRY(KivBasTrustedToChange(trusted));
  bool unchangeable = unmovable || kind == RootKind::kCommonData;
  bool entered = false;
  bool made = false;
  KivBasStringView rest = nt_folder.Mid(root.Length());
  for (KivBasStringView component; KivBasPathNextComponent(rest, component);) {
    KIV_TRY(EnterFolder(nt_folder.Left(component.end() - nt_folder.Data()), component, make, opened,
                        make && rest.IsEmpty() ? &made : nullptr));
    unchangeable = unchangeable && PassesTheProtectedCheck(opened.Get(), trusted);
    if (keeps && !unchangeable) return BAS_E_NOT_SUPPORTED;
    entered = true;
  }
  // Every user may add to the common application data, and so the folders from Kiv down stand for it.
  if (!entered && kind == RootKind::kCommonData) unchangeable = false;
  folder_ = std::move(opened);
  new_ = made;
  temporary_ = roots.IsTemporary(nt_folder);
  common_data_ = roots.IsCommonData(nt_folder);
  unchangeable_ = unchangeable;
  return BAS_OK;
}

KivBasResult KivBasCheckedFolder::OpenFolderOf(KivBasStringView path, KivBasString& name, KivBasStringView base) {
  return OpenFolderOfWith(path, name, base, Missing::kMake);
}

KivBasResult KivBasCheckedFolder::OpenExistingFolderOf(KivBasStringView path, KivBasString& name,
                                                       KivBasStringView base) {
  return OpenFolderOfWith(path, name, base, Missing::kFail);
}

KivBasResult KivBasCheckedFolder::OpenFolderOfWith(KivBasStringView path, KivBasString& name, KivBasStringView base,
                                                   Missing missing) {
  folder_.Reset();
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(path, nt_path));
  const KivBasStringView target = nt_path.View();
  const size_t name_start = target.FindLastChar(L'\\') + 1;
  if (name_start == 0 || name_start == target.Length()) return BAS_E_INVALIDARG;
  KIV_TRY(name.Assign(target.Mid(name_start)));
  return OpenWith(ParentOf(target), base, missing);
}

KivBasResult KivBasCheckedFolder::OpenChild(const KivBasCheckedFolder& parent, KivBasStringView name) {
  folder_.Reset();
  new_ = false;
  KivBasEntryLocation location;
  KIV_TRY(parent.Locate(name, location));
  KivBasHandle opened;
  KIV_TRY(
      NothingBelowAFile(false, OpenLocated(location, {.access = kFolderAccess, .options = kFolderOptions}, opened)));
  KIV_TRY(parent.PathOf(name, given_));
  KIV_TRY(parent.nt_path_.EndsWith(L"\\") ? nt_path_.Concat(parent.nt_path_, name)
                                          : nt_path_.Concat(parent.nt_path_, L'\\', name));
  KIV_TRY(base_.Assign(parent.base_));
  KivBasTrustedSids trusted;
  KIV_TRY(KivBasTrustedToChange(trusted));
  temporary_ = parent.temporary_;
  common_data_ = parent.common_data_;
  unchangeable_ = parent.unchangeable_ && PassesTheProtectedCheck(opened.Get(), trusted);
  folder_ = std::move(opened);
  return BAS_OK;
}

KivBasResult KivBasCheckedFolder::List(KivBasEntryFilter filter, KivBasDirectoryEnumerator& listing) const {
  if (!IsOpen()) return BAS_E_NOT_INITIALIZED;
  KivBasHandle own;
  KIV_TRY(NtResult(ZwDuplicateObject(NtCurrentProcess(), folder_.Get(), NtCurrentProcess(), own.Receive(), 0, 0,
                                     DUPLICATE_SAME_ACCESS)));
  return listing.Adopt(std::move(own), {}, filter);
}

KivBasResult KivBasCheckedFolder::PathOf(KivBasStringView name, KivBasString& path) const {
  return KivBasPathCombine(given_, name, path);
}

KivBasResult KivBasCheckedFolder::Locate(KivBasStringView name, KivBasEntryLocation& location) const {
  if (!IsOpen()) return BAS_E_NOT_INITIALIZED;
  KivBasString path;
  KIV_TRY(nt_path_.EndsWith(L"\\") ? path.Concat(nt_path_, name) : path.Concat(nt_path_, L'\\', name));
  return LocateBelow(folder_.Get(), path, name, location);
}

KivBasResult KivBasCheckedFolder::OpenEntry(KivBasStringView name, const KivBasOpenRequest& request,
                                            KivBasHandle& entry) const {
  KivBasEntryLocation location;
  KIV_TRY(Locate(name, location));
  return OpenLocated(location, request, entry);
}

KivBasResult KivBasCheckedFolder::QueryEntry(KivBasStringView name, KivBasFileBasicInfo& info) const {
  KivBasHandle entry;
  KIV_TRY(
      OpenEntry(name, {.access = FILE_READ_ATTRIBUTES | SYNCHRONIZE, .options = FILE_SYNCHRONOUS_IO_NONALERT}, entry));
  FILE_BASIC_INFORMATION basic{};
  KIV_TRY(NtResult(BasQueryFileInformation(entry.Get(), FileBasicInformation, basic)));
  info = KivBasFileBasicInfo::FromNative(basic.FileAttributes);
  return BAS_OK;
}

KivBasResult KivBasCheckedFolder::Rename(KivBasStringView from, KivBasStringView to, KivBasIfExists if_exists) const {
  return MoveInto(from, *this, to, if_exists);
}

KivBasResult KivBasCheckedFolder::Flush() const {
  if (!IsOpen()) return BAS_E_NOT_INITIALIZED;
  const UNICODE_STRING itself{};
  KivBasHandle writable;
  KIV_TRY(NtResult(KivBasOpenNtFile(folder_.Get(), itself,
                                    {.access = FILE_ADD_FILE | SYNCHRONIZE, .options = kFolderOptions}, writable)));
  IO_STATUS_BLOCK io_status{};
  return NtResult(ZwFlushBuffersFile(writable.Get(), &io_status));
}

KivBasResult KivBasCheckedFolder::MoveInto(KivBasStringView from, const KivBasCheckedFolder& into, KivBasStringView to,
                                           KivBasIfExists if_exists) const {
  if (!IsOneName(to)) return BAS_E_INVALIDARG;
  if (!into.IsOpen()) return BAS_E_NOT_INITIALIZED;
  KivBasEntryLocation location;
  KIV_TRY(Locate(from, location));
  KivBasHandle entry;
  KIV_TRY(NtResult(KivBasOpenWithoutFollowing(location,
                                              {.access = DELETE | READ_CONTROL | SYNCHRONIZE,
                                               .options = FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT},
                                              entry)));
  KivBasSid owner;
  KIV_TRY(KivBasRequireMadeBySetup(entry.Get(), owner));
  const auto rename = [&] { return KivBasRenameOpenFile(entry.Get(), into.folder_.Get(), to, if_exists); };
  return if_exists == KivBasIfExists::kReplace ? KivBasRenameOnto(into, to, rename) : rename();
}

KivBasResult KivBasOpenForReadingWithoutLinks(KivBasStringView path, KivBasStringView base, KivBasHandle& file,
                                              uint64_t& size) {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasCheckedFolder folder;
  KivBasString name;
  KIV_TRY(folder.OpenExistingFolderOf(path, name, base));
  return KivBasOpenForReadingIn(folder, name, file, size);
}

KivBasResult KivBasOpenForReadingIn(const KivBasCheckedFolder& folder, KivBasStringView name, KivBasHandle& file,
                                    uint64_t& size) {
  KivBasHandle opened;
  KIV_TRY(folder.OpenEntry(name,
                           {.access = FILE_GENERIC_READ | READ_CONTROL,
                            .share = FILE_SHARE_READ,
                            .options = FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_SEQUENTIAL_ONLY},
                           opened));
  if (folder.InCommonData()) {
    KivBasTrustedSids trusted;
    KIV_TRY(KivBasTrustedToChange(trusted));
    if (!folder.IsUnchangeable() || !PassesTheProtectedCheck(opened.Get(), trusted)) return BAS_E_NOT_SUPPORTED;
  }
  FILE_STANDARD_INFORMATION standard{};
  KIV_TRY(NtResult(BasQueryFileInformation(opened.Get(), FileStandardInformation, standard)));
  size = standard.EndOfFile;
  file = std::move(opened);
  return BAS_OK;
}

KivBasResult KivBasJudgeWayToFolder(KivBasStringView folder, bool& unmovable) {
  unmovable = false;
  if (folder.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(folder, nt_path));
  KivBasHandle last;
  return OpenAlongTrustedWay(WithoutTrailingBackslash(nt_path.View()), {.at_missing = AtMissing::kStop}, last,
                             unmovable);
}
