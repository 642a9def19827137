#include "formats/trust/file_trust.h"

#include "system/registry/key.h"

bool KivFmwFileTrust::IsVerificationEnabled() {
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  uint32_t enabled = 1;
  return Failed(key.Open(L"Software\\Kiv")) || Failed(key.ReadDword(L"FactorySignatureVerification", enabled)) ||
         enabled != 0;
}

KivBasResult KivFmwFileTrust::CreateVerifier(KivBasStringView path, KivFmwFileSignatureVerifier*& verifier) {
  verifier = nullptr;
  if (!IsVerificationEnabled()) return BAS_OK;

  KivBasOwnerPtr<KivFmwFileSignatureVerifier> created;
  KIV_TRY(created.Create());
  KIV_TRY(created->OpenAndVerify(path));
  verifier = created.Detach();
  return BAS_OK;
}

void KivFmwFileTrust::ReleaseVerifier(bool /*load_succeeded*/, KivFmwFileSignatureVerifier* verifier) {
  delete verifier;
}
