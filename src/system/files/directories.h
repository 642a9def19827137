#pragma once

#include "base/result.h"
#include "base/text/string_view.h"

class KivBasSecurityDescriptor;

enum class KivBasCreateParents : bool { kNo, kYes };

// One level. A directory that exists gives BAS_E_ALREADY_EXISTS.
KivBasResult KivBasCreateDirectory(KivBasStringView path, KivBasSecurityDescriptor* security = nullptr);

// Only the last level gets the descriptor. A failure removes the parents that this call made, and a directory that
// exists gives BAS_E_ALREADY_EXISTS.
KivBasResult KivBasCreateDirectoryTree(KivBasStringView path, KivBasCreateParents parents = KivBasCreateParents::kYes,
                                       KivBasSecurityDescriptor* security = nullptr);

// Creates the directory and its parents unless it is there already.
KivBasResult KivBasEnsureDirectory(KivBasStringView path, KivBasSecurityDescriptor* security = nullptr);
