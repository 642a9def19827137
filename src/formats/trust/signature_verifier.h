#pragma once

#include "base/streams/seekable_stream.h"

// The signature check of a file that the caller holds; KivFmwVerifiedFile holds it for a start or a load. Any thread
// may ask.
class KivFmwFileSignatureVerifier {
 public:
  // Accepts an intact, time-stamped file whose signer's own certificate is one of ours. Who issued that certificate
  // or stamped the time does not matter. Any other sound file gives BAS_E_INVALID_DATA, a damaged one its reader's
  // code.
  static KivBasResult Verify(KivBasSeekableStream& file);
};
