#pragma once

#include "base/object/owner_ptr.h"
#include "base/text/string.h"

class KivFmwFileSignatureVerifier;

// A program or library that has passed the same check as a module, held open so that nobody can change or replace it
// until it runs. One thread at a time uses it.
//
//   KivFmwVerifiedFile worker;
//   KIV_TRY(worker.Open(path));
//   return Start(worker.path());
class KivFmwVerifiedFile {
 public:
  KivFmwVerifiedFile();
  ~KivFmwVerifiedFile();

  // Lets go of the file held so far, also when the new one is refused.
  KivBasResult Open(KivBasStringView path);
  void Close();

  // The absolute path that was checked, or nothing. Start or load this one: another spelling may find another file.
  const KivBasString& path() const { return path_; }

 private:
  KivBasString path_;
  KivBasOwnerPtr<KivFmwFileSignatureVerifier> verifier_;
};
