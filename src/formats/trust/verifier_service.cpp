#include "formats/trust/verifier_service.h"

#include "base/object/owner_ptr.h"
#include "formats/trust/verified_file.h"

// The file stays held, and is loaded by its own path, until the load is over.
KivBasResult KivFmwSignatureVerifierService::BeforeLoad(KivBasStringView path, KivBasString& load_path,
                                                        void*& context) {
  KivBasOwnerPtr<KivFmwVerifiedFile> file;
  KIV_TRY(file.Create());
  KIV_TRY(file->Open(path));
  KIV_TRY(load_path.Assign(file->path()));
  context = file.Detach();
  return BAS_OK;
}

void KivFmwSignatureVerifierService::AfterLoad(bool /*success*/, void* context) {
  delete static_cast<KivFmwVerifiedFile*>(context);
}
