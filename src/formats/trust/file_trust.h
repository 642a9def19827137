#pragma once

// Whether files must pass the signature check before they run. KivFmwVerifiedFile is the one way to that check.
class KivFmwFileTrust {
 public:
  // True unless the machine's policy turns the check off. The policy is read anew each time.
  static bool IsVerificationEnabled();
};
