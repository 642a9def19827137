#include "formats/trust/verified_file.h"

#include "base/paths/path_combine.h"
#include "formats/trust/file_trust.h"

KivFmwVerifiedFile::KivFmwVerifiedFile() = default;
KivFmwVerifiedFile::~KivFmwVerifiedFile() = default;

KivBasResult KivFmwVerifiedFile::Open(KivBasStringView path) {
  KivBasString absolute;
  const KivBasResult resolved = KivBasGetFullPath(path, absolute);
  Close();
  KIV_TRY(resolved);

  KivFmwFileSignatureVerifier* verifier = nullptr;
  KIV_TRY(KivFmwFileTrust::CreateVerifier(absolute, verifier));
  verifier_.Reset(verifier);
  path_ = std::move(absolute);
  return BAS_OK;
}

void KivFmwVerifiedFile::Close() {
  verifier_.Reset();
  path_.Clear();
}
