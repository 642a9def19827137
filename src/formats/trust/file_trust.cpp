#include "formats/trust/file_trust.h"

#include "system/registry/key.h"

bool KivFmwFileTrust::IsVerificationEnabled() {
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  uint32_t enabled = 1;
  return Failed(key.Open(L"Software\\Kiv")) || Failed(key.ReadDword(L"FactorySignatureVerification", enabled)) ||
         enabled != 0;
}
