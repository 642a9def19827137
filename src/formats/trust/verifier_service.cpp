#include "formats/trust/verifier_service.h"

#include "formats/trust/file_trust.h"

// The file stays held, and is loaded by its own path, until the load is over.
KivBasResult KivFmwSignatureVerifierService::BeforeLoad(KivBasStringView path, KivBasString& load_path,
                                                        void*& context) {
  KivFmwFileSignatureVerifier* verifier = nullptr;
  KIV_TRY(KivFmwFileTrust::CreateVerifier(path, verifier));
  context = verifier;
  return verifier ? load_path.Assign(verifier->path()) : BAS_OK;
}

void KivFmwSignatureVerifierService::AfterLoad(bool success, void* context) {
  KivFmwFileTrust::ReleaseVerifier(success, static_cast<KivFmwFileSignatureVerifier*>(context));
}
