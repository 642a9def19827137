#pragma once

#include "modules/registry.h"

// A module registry that loads only what KivFmwFileTrust accepts. After Create any thread may use it.
class KivFmwSignatureVerifierService final : private KivFmwModuleLoadCallback {
 public:
  KivBasResult Create() { return registry_.Create(this); }

  KivFmwModuleRegistry& registry() { return registry_; }

 private:
  KivBasResult BeforeLoad(KivBasStringView path, KivBasString& load_path, void*& context) override;
  void AfterLoad(bool success, void* context) override;

  KivFmwModuleRegistry registry_;
};
