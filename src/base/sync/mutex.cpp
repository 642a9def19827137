#include "base/sync/mutex.h"

#include "base/native/nt_api.h"

KivBasResult KivBasMutex::Create() {
  constexpr ACCESS_MASK kAccess = SYNCHRONIZE | DELETE | MUTANT_QUERY_STATE;
  const auto create_mutant = BasNtApi().ZwCreateMutant;
  if (!create_mutant) return BAS_E_NOT_AVAILABLE;
  KivBasHandle mutant;
  return AttachCreated(create_mutant(mutant.Receive(), kAccess, &kUnnamed, FALSE), mutant);
}

KivBasResult KivBasMutex::Release() { return NtResult(ZwReleaseMutant(GetOrInvalid(), nullptr)); }
