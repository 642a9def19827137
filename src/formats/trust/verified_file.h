#pragma once

#include "base/text/string.h"
#include "formats/trust/signature_verifier.h"
#include "system/process/elevation.h"
#include "system/process/launcher.h"

// A program or library that has passed the same check as a module, held open so that nobody can change, move or
// replace it, and named by the path that reaches the held file itself, with every link on the way resolved. A program
// is started only here: the process waits, suspended, until the system shows that its image is the held file, and is
// ended when it is another. One thread at a time uses it.
//
//   KivFmwVerifiedFile worker;
//   KIV_TRY(worker.Open(path));
//   return worker.Start({.command_line = L" /quiet"}, process);
class KivFmwVerifiedFile {
 public:
  // Refuses at once a download that could never pass, and holds nothing. No start or load may follow from this
  // answer: each opens the file here again and is judged on what it holds then.
  static KivBasResult Screen(KivBasStringView path);

  // Lets go of the file held so far, also when the new one is refused.
  KivBasResult Open(KivBasStringView path);
  void Close();

  // The held file's own path, or nothing. A library is loaded from this one while the file is held; another spelling
  // may find another file.
  const KivBasString& path() const { return held_.path(); }

  // The request's application is the held file, whatever it names. After a refusal `process` holds the ended process.
  KivBasResult Start(KivBasStartRequest request, KivBasProcess& process) const;
  // The elevated start cannot wait: a process that runs another image is ended as soon as it is seen.
  KivBasResult StartWithElevationFallback(KivBasStringView command_line, KivBasElevate elevate,
                                          KivBasStringView directory, KivBasProcess& process) const;

  // For a start that the launcher cannot make: `process` was started from path() with its first thread suspended,
  // which it resumes once the image is seen to be the held file. Otherwise, or when the image cannot be told, the
  // process is ended and this fails, with BAS_E_INVALID_DATA for another image. Without a thread it only judges.
  KivBasResult ResumeIfJudged(HANDLE process, HANDLE thread) const;

 private:
  KivBasResult JudgeImage(HANDLE process) const;

  KivFmwFileSignatureVerifier held_;
};
