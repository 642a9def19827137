#pragma once

#include "base/text/string.h"
#include "system/files/file_stream.h"

// A file under test, which others can only read for as long as the verifier lives, named by the path that reaches
// that very file. One thread at a time uses it.
class KivFmwFileSignatureVerifier {
 public:
  // Accepts an intact, time-stamped file whose signer's own certificate is one of ours. Who issued that certificate
  // or stamped the time does not matter. Any other sound file gives BAS_E_INVALID_DATA, a damaged one its reader's
  // code.
  static KivBasResult Verify(KivBasSeekableStream& file);

  // Holds the file and learns its own path, with every link on the way resolved; the check is the caller's.
  KivBasResult Open(KivBasStringView path);
  KivBasResult OpenAndVerify(KivBasStringView path);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

  // What a start or a load of the file uses while it is held; another spelling may find another file.
  const KivBasString& path() const { return path_; }
  const KivBasFileStream& file() const { return file_; }

 private:
  KivBasFileStream file_;
  KivBasString path_;
};
