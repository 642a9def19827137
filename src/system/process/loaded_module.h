#pragma once

#include <atomic>

#include "base/native/windows.h"
#include "base/text/string.h"

// Holds one loaded library and unloads it. Any thread may look up exports; Load and Unload are for one at a time.
class KivBasLoadedModule {
 public:
  KivBasLoadedModule() = default;
  KivBasLoadedModule(const KivBasLoadedModule&) = delete;
  KivBasLoadedModule& operator=(const KivBasLoadedModule&) = delete;
  virtual ~KivBasLoadedModule();

  // The library and what it imports are searched along KivBasResolveModulePath. A failure keeps the previous library.
  KivBasResult Load(KivBasStringView path);

  // For a library of Windows, given by its file name: only the system folder is looked at, never the program's own.
  KivBasResult LoadSystemModule(KivBasStringView name);

  virtual void Unload();

  // Lets go of the library without unloading it: it stays for the life of the process.
  void Keep() { module_ = nullptr; }

  HMODULE handle() const { return module_; }

  // While the last load has failed, that failure is the answer. The address may be null, to test for an export.
  KivBasResult GetProcAddress(const char* name, void** address) const;

  template <typename Function>
  KivBasResult GetProcAddress(const char* name, Function*& function) const {
    void* address = nullptr;
    KIV_TRY(GetProcAddress(name, &address));
    function = reinterpret_cast<Function*>(address);
    return BAS_OK;
  }

 private:
  KivBasResult LoadAlong(const KivBasString& search_path, KivBasStringView path);

  std::atomic<HMODULE> module_ = nullptr;
  std::atomic<KivBasResult> load_result_ = BAS_OK;
};
