#pragma once

#include <type_traits>

#include "base/native/windows.h"
#include "base/object/owner_ptr.h"
#include "base/text/string.h"

// The libraries of Windows resources that have been looked into. They are loaded as data, so none of their code ever
// runs. KivUiLng owns this and guards every call.
class KivUiResourceLibraries {
 public:
  // The library at the path, or else its variant for this platform, if it has the resource; null otherwise.
  HMODULE Find(KivBasStringView path, const wchar_t* name, const wchar_t* type, uint16_t language);
  void Unload() { libraries_.Clear(); }

 private:
  struct FreeLibraryOf {
    void operator()(HMODULE module) const { (void)FreeLibrary(module); }
  };

  struct Library {
    KivBasString path;
    KivBasOwnerPtr<std::remove_pointer_t<HMODULE>, FreeLibraryOf> module;
  };

  HMODULE Load(KivBasStringView path);

  KivBasVector<Library> libraries_;
};
