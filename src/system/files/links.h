#pragma once

#include "base/text/string_view.h"
#include "system/files/open_file.h"

// An object path when there is no parent, else one name from the listing of the open parent.
struct KivBasEntryLocation {
  HANDLE parent = nullptr;
  UNICODE_STRING name{};
  bool listed_as_link = false;
};

// Opens that entry and never what it points to, whatever the request's options: every open asks not to follow a
// reparse point, and none is tried without. Where the system follows a link although it was told not to, the answer
// is STATUS_NOT_SUPPORTED and the target is left alone.
// `open` stands in for the system's open in a test.
using KivBasNtOpen = NTSTATUS (*)(HANDLE parent, const UNICODE_STRING& name, const KivBasOpenRequest& request,
                                  KivBasHandle& file);
NTSTATUS KivBasOpenWithoutFollowing(const KivBasEntryLocation& location, KivBasOpenRequest request, KivBasHandle& file,
                                    KivBasNtOpen open = KivBasOpenNtFile);

// Whether a reparse point stands for another name, as a mount point or a symbolic link does. A deduplicated,
// compressed or cloud file keeps a reparse point of its own and is an ordinary file.
constexpr bool KivBasIsLinkTag(ULONG attributes, ULONG reparse_tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparse_tag);
}

// Whether the open file is a link by its reparse tag. One on a file system that knows no reparse points is not.
NTSTATUS KivBasQueryIsLink(HANDLE file, bool& is_link);

// Whether the open file is a link, or a file that has another name elsewhere (a hard link): either may lead to a file
// that another user chose. The file's standard information comes with the answer.
NTSTATUS KivBasQueryIsShared(HANDLE file, bool& shared, FILE_STANDARD_INFORMATION& standard);

// KivBasQueryIsShared as a result: BAS_E_NOT_SUPPORTED for a link or a file with another name.
KivBasResult KivBasRefuseShared(HANDLE file, FILE_STANDARD_INFORMATION& standard);

// Whether the entry, named below an open folder or by object path, is listed as a reparse point; one that cannot be
// asked about is not. Where the system follows a link whatever an open asks, this is how it still shows one (Wine
// answers only for an object path).
bool KivBasIsListedAsLink(HANDLE parent, const UNICODE_STRING& name);

// The attributes and reparse tag of the entry at the path, asked of the entry itself and not of what it points to; one
// that is no reparse point, or is not there, gives none. Asked by name first, a link reports itself even where every
// open would follow it: one that the system followed all the same gives STATUS_NOT_SUPPORTED.
using KivBasTagQuery = NTSTATUS (*)(KivBasStringView path, FILE_ATTRIBUTE_TAG_INFORMATION& tag);
NTSTATUS KivBasQueryTagWithoutFollowing(KivBasStringView path, FILE_ATTRIBUTE_TAG_INFORMATION& tag);

// Whether the components of the path from the one that begins at `first` on include a link (KivBasIsLinkTag). A
// reparse point that cannot be asked about counts as one, and a component that does not exist as none.
// `query` stands in for the system in a test.
bool KivBasHasLinkOnTheWay(KivBasStringView path, size_t first, KivBasTagQuery query = KivBasQueryTagWithoutFollowing);
