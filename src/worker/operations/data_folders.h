#pragma once

#include "base/text/string_view.h"
#include "log/trace.h"

// KivBasProtectDataFolders for `folder`, with a refusal traced with what is in the way and whose it is, so that an
// administrator can see what holds every run back. `made`, where given, tells whether it made `folder` itself. Any
// thread may call it.
KivBasResult KivSetupProtectDataFolders(KivNamedLogger logger, KivBasStringView folder, bool* made = nullptr);
