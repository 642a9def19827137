#include "services/module_service.h"

#include "formats/trust/verifier_service.h"

namespace {

class ModuleService final : public KivBasModuleService {
 public:
  KivBasResult Initialize() { return modules_.Create(); }

  KivBasResult SetModuleDirectory(KivBasStringView directory) override {
    return modules_.registry().SetModuleDirectory(directory);
  }
  KivBasResult CreateObjectFromDescriptor(const KivFmwModuleDescriptor& descriptor, void*& object) override {
    return modules_.registry().CreateObjectFromDescriptor(descriptor, object);
  }
  KivBasResult CreateObject(const GUID& class_id, void*& object) override {
    return modules_.registry().CreateObject(class_id, object);
  }
  KivBasResult CreateObjectFromModule(const KivFmwModuleDescriptor& descriptor, KivBasStringView directory,
                                      void*& object) override {
    return modules_.registry().CreateObjectFromModule(descriptor, directory, object);
  }

 private:
  KivFmwSignatureVerifierService modules_;
};

}  // namespace

KivBasResult KivBasCreateModuleService(KivBasRefPtr<KivBasModuleService>& service) {
  KivBasRefPtr<ModuleService> created;
  KIV_TRY(created.Create());
  KIV_TRY(created->Initialize());
  service = std::move(created);
  return BAS_OK;
}
