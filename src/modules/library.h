#pragma once

#include "system/process/loaded_module.h"

// Holds one library that has KivModuleInit and KivModuleFinish but no object factory. It is loaded by its full path,
// past the managers and their signature check. One thread at a time uses it.
class KivFmwModuleLibrary {
 public:
  virtual ~KivFmwModuleLibrary();

  // Answers what KivModuleInit did. After a failure nothing is loaded.
  KivBasResult Load(KivBasStringView path);
  // Answers what KivModuleFinish did, if it ran.
  KivBasResult Unload();

  template <typename Function>
  KivBasResult GetProcAddress(const char* name, Function*& function) const {
    return module_.GetProcAddress(name, function);
  }

 protected:
  // Where a derived class resolves its own exports, before the library is initialised.
  virtual KivBasResult OnLoaded() { return BAS_OK; }

 private:
  KivBasResult InitModule();

  KivBasLoadedModule module_;
  KivBasResult (*finish_)() = nullptr;  // Set while the library is initialised.
};
