#pragma once

#include "base/text/string.h"

// Adds the headers that a product keeps from its last download to the setup's own for its next request. A stored
// value is sent after the one that the header has already. Names are alike in any case, as the request takes them: one
// in other letters would take the place of the setup's own. Headers that frame a body are left out.
KivBasResult SetupMergeHeaders(const KivBasStringPairList& stored, KivBasStringPairList& headers);
