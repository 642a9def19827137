#pragma once

// Keeps the log of a deliverable that refuses links away from them. What is looked at is all of a path that lies below
// the user's local application data, or else its last component.

#include "base/native/handle.h"
#include "base/text/string_view.h"
#include "log/results.h"
#include "system/files/open_file.h"

// Succeeds at once for a deliverable that follows links. Parts that do not exist yet are no links.
KivBasResult LogRefuseLinks(KivBasStringView path);

// Opens a file by its full path. Where links are refused, none can be slipped in between the check and the open, and a
// file with a second name counts as one.
KivBasResult LogOpenUnlessLinked(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file);

// Opens a file by its full path whatever the deliverable, unless it has a second name or it or a folder on its way is a
// link. Looked at is all of the path below the common or the user's local application data, or else the file and its
// own folder.
KivBasResult LogOpenRefusingLinks(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file);

// The same with all of the path looked at, from the drive's root on: for a folder where every user may make one.
KivBasResult LogOpenRefusingLinksFromRoot(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file);

// Opens the entry of that name below an open folder, unless it is a link or has a second name: LOG_E_LINK_REFUSED.
// Where the system follows a link to a folder whatever an open asks, only the folder's listing still shows one: an
// entry that it `listed_as_link` and that opens as no reparse point is refused as well.
KivBasResult LogOpenEntryRefusingLinks(HANDLE folder, KivBasStringView name, KivBasOpenRequest request,
                                       KivBasHandle& entry, bool listed_as_link = false);
