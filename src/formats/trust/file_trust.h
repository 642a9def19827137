#pragma once

#include "formats/trust/signature_verifier.h"

// Decides whether a file may run. It keeps no state, so any thread may ask. KivFmwVerifiedFile is the easy way to it.
class KivFmwFileTrust {
 public:
  // True unless the machine's policy turns the check off. The policy is read anew each time.
  static bool IsVerificationEnabled();

  // The verifier keeps the accepted file from being changed until it is released. It is null after a failure, and
  // when the check is off.
  static KivBasResult CreateVerifier(KivBasStringView path, KivFmwFileSignatureVerifier*& verifier);
  static void ReleaseVerifier(bool load_succeeded, KivFmwFileSignatureVerifier* verifier);
};
