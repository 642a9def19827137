#pragma once

// Primary tokens for a child that is to have fewer rights than this process.

#include "base/native/handle.h"

// Without privileges and without the administrators' rights. Succeeds with no token when this process runs under such
// a token already.
KivBasResult KivBasCreateRestrictedToken(KivBasHandle& token);

KivBasResult KivBasCreateLowIntegrityToken(KivBasHandle& token);
