#include "formats/trust/verifier_service.h"

#include "formats/trust/file_trust.h"

KivBasResult KivFmwSignatureVerifierService::BeforeLoad(KivBasStringView path, void*& context) {
  KivFmwFileSignatureVerifier* verifier = nullptr;
  KIV_TRY(KivFmwFileTrust::CreateVerifier(path, verifier));
  context = verifier;
  return BAS_OK;
}

void KivFmwSignatureVerifierService::AfterLoad(bool success, void* context) {
  KivFmwFileTrust::ReleaseVerifier(success, static_cast<KivFmwFileSignatureVerifier*>(context));
}
