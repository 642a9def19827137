#include "system/files/links.h"

#include "system/files/nt_path.h"

namespace {

// With a trailing backslash some systems look at a link's target. The backslash of a drive's root has to stay.
UNICODE_STRING WithoutTrailingBackslashes(UNICODE_STRING name) {
  size_t length = name.Length / sizeof(wchar_t);
  while (length > 1 && name.Buffer[length - 1] == L'\\' && name.Buffer[length - 2] != L':') --length;
  name.Length = static_cast<USHORT>(length * sizeof(wchar_t));
  return name;
}

// A file system that knows no reparse points has none.
NTSTATUS QueryTag(HANDLE file, FILE_ATTRIBUTE_TAG_INFORMATION& information) {
  const NTSTATUS status = BasQueryFileInformation(file, FileAttributeTagInformation, information);
  if (status != STATUS_NOT_IMPLEMENTED && status != STATUS_INVALID_PARAMETER) return status;
  information = {};
  return STATUS_SUCCESS;
}

}  // namespace

NTSTATUS KivBasOpenWithoutFollowing(const KivBasEntryLocation& location, KivBasOpenRequest request, KivBasHandle& file,
                                    KivBasNtOpen open) {
  const UNICODE_STRING entry = WithoutTrailingBackslashes(location.name);
  const bool named_as_link = location.parent ? location.listed_as_link : KivBasIsListedAsLink(nullptr, entry);
  if (named_as_link) request.access |= FILE_READ_ATTRIBUTES;

  KivBasHandle opened;
  request.options |= FILE_OPEN_REPARSE_POINT;
  NTSTATUS status = open(location.parent, entry, request, opened);
  if (!NtSuccess(status)) return status;

  if (named_as_link) {
    // Named as a reparse point, the entry is one once it is open, unless the system followed it.
    FILE_ATTRIBUTE_TAG_INFORMATION opened_as{};
    status = QueryTag(opened.Get(), opened_as);
    if (!NtSuccess(status)) return status;
    if ((opened_as.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return STATUS_NOT_SUPPORTED;
  }
  file = std::move(opened);
  return STATUS_SUCCESS;
}

NTSTATUS KivBasQueryIsLink(HANDLE file, bool& is_link) {
  FILE_ATTRIBUTE_TAG_INFORMATION information{};
  const NTSTATUS status = QueryTag(file, information);
  is_link = NtSuccess(status) && KivBasIsLinkTag(information.FileAttributes, information.ReparseTag);
  return status;
}

NTSTATUS KivBasQueryIsShared(HANDLE file, bool& shared, FILE_STANDARD_INFORMATION& standard) {
  bool is_link = false;
  NTSTATUS status = KivBasQueryIsLink(file, is_link);
  if (!NtSuccess(status)) return status;
  status = BasQueryFileInformation(file, FileStandardInformation, standard);
  if (!NtSuccess(status)) return status;
  shared = is_link || standard.NumberOfLinks > 1;
  return STATUS_SUCCESS;
}

KivBasResult KivBasRefuseShared(HANDLE file, FILE_STANDARD_INFORMATION& standard) {
  bool shared = false;
  KIV_TRY(NtResult(KivBasQueryIsShared(file, shared, standard)));
  return shared ? BAS_E_NOT_SUPPORTED : BAS_OK;
}

bool KivBasIsListedAsLink(HANDLE parent, const UNICODE_STRING& name) {
  const OBJECT_ATTRIBUTES attributes{.RootDirectory = parent, .ObjectName = &name};
  FILE_BASIC_INFORMATION information;
  return NtSuccess(ZwQueryAttributesFile(&attributes, &information)) &&
         (information.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

NTSTATUS KivBasQueryTagWithoutFollowing(KivBasStringView path, FILE_ATTRIBUTE_TAG_INFORMATION& tag) {
  tag = {};
  KivBasUnicodeString nt_path;
  if (Failed(BasDosPathToNtPath(path, nt_path))) return STATUS_OBJECT_NAME_INVALID;
  if (!KivBasIsListedAsLink(nullptr, *nt_path.Get())) return STATUS_SUCCESS;
  KivBasHandle entry;
  const NTSTATUS status = KivBasOpenWithoutFollowing(
      {.name = *nt_path.Get()}, {.access = FILE_READ_ATTRIBUTES | SYNCHRONIZE, .options = FILE_SYNCHRONOUS_IO_NONALERT},
      entry);
  return NtSuccess(status) ? QueryTag(entry.Get(), tag) : status;
}

bool KivBasHasLinkOnTheWay(KivBasStringView path, size_t first, KivBasTagQuery query) {
  for (size_t end = first; end < path.Length(); ++end) {
    const size_t separator = path.Mid(end).FindChar(L'\\');
    end = separator == kKivBasNotFound ? path.Length() : end + separator;
    FILE_ATTRIBUTE_TAG_INFORMATION tag{};
    if (!NtSuccess(query(path.Left(end), tag)) || KivBasIsLinkTag(tag.FileAttributes, tag.ReparseTag)) return true;
  }
  return false;
}
