#pragma once

#include "base/native/windows.h"
#include "base/text/string.h"

// The libraries of Windows resources that have been looked into. They are loaded as data, so none of their code ever
// runs. KivUiLng owns this and guards every call.
class KivUiResourceLibraries {
 public:
  ~KivUiResourceLibraries() { Unload(); }

  // The library at the path, or else its variant for this platform, if it has the resource; null otherwise.
  HMODULE Find(KivBasStringView path, const wchar_t* name, const wchar_t* type, uint16_t language);
  void Unload();

 private:
  struct Library {
    KivBasString path;
    HMODULE module = nullptr;
  };

  HMODULE Load(KivBasStringView path);

  KivBasVector<Library> libraries_;
};
