#pragma once

#include "system/files/file_stream.h"

// A file under test, which others can only read for as long as the verifier lives. One thread at a time uses it.
class KivFmwFileSignatureVerifier {
 public:
  // Accepts an intact, time-stamped file whose signer's own certificate is one of ours. Who issued that certificate
  // or stamped the time does not matter. Any other sound file gives BAS_E_INVALID_DATA, a damaged one its reader's
  // code.
  static KivBasResult Verify(KivBasSeekableStream& file);

  KivBasResult OpenAndVerify(KivBasStringView path);

 private:
  KivBasFileStream file_;
};
