#include "ui/lng/resource_libraries.h"

#include "base/native/os_info.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"

namespace {

// KIVUIRES.DLL becomes KIVUIRESx.DLL on 32-bit Windows and KIVUIRESa.DLL on x64.
KivBasResult PlatformVariantOf(KivBasStringView path, KivBasString& variant) {
  const KivBasArchitecture architecture = BasOsInfo().native_architecture;
  if (architecture != KivBasArchitecture::kX86 && architecture != KivBasArchitecture::kX64) return BAS_E_NOT_SUPPORTED;
  const KivBasStringView extension = KivBasPathExtensionOf(path);
  return variant.Concat(path.Left(path.Length() - extension.Length()),
                        architecture == KivBasArchitecture::kX86 ? L'x' : L'a', extension);
}

}  // namespace

HMODULE KivUiResourceLibraries::Find(KivBasStringView path, const wchar_t* name, const wchar_t* type,
                                     uint16_t language) {
  if (path.IsEmpty() || !name || !type) return nullptr;
  HMODULE module = Load(path);
  if (KivBasString variant; !module && Succeeded(PlatformVariantOf(path, variant))) module = Load(variant);
  return module && FindResourceExW(module, type, name, language) ? module : nullptr;
}

HMODULE KivUiResourceLibraries::Load(KivBasStringView path) {
  Library library;
  if (Failed(KivBasGetFullPath(path, library.path))) return nullptr;
  for (const Library& loaded : libraries_)
    if (KivBasEqualsNoCase(loaded.path, library.path)) return loaded.module.Get();

  library.module.Reset(LoadLibraryExW(library.path.CStr(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  const HMODULE module = library.module.Get();
  // One that cannot be kept is freed with the record.
  return module && Succeeded(libraries_.PushBack(std::move(library))) ? module : nullptr;
}
