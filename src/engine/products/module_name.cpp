#include "engine/products/module_name.h"

#include "api/results.h"
#include "base/native/windows.h"
#include "base/text/text_compare.h"
#include "formats/trust/pe/version_resource.h"
#include "modules/class_ids.h"

namespace {

constexpr KivBasStringView kModuleExtension = L".dll";

// The code that made an object lies in the module that holds its table of virtual functions.
HMODULE ModuleOf(const void* object) {
  HMODULE module = nullptr;
  const auto* table = *static_cast<const wchar_t* const*>(object);
  constexpr DWORD kFlags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  return GetModuleHandleExW(kFlags, table, &module) ? module : nullptr;
}

KivBasResult ReadOriginalName(HMODULE module, KivBasString& name) {
  HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16)) : nullptr;
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return BAS_E_NOT_FOUND;
  return KivFmwReadVersionText({static_cast<const uint8_t*>(data), SizeofResource(module, found)}, "OriginalFilename",
                               name);
}

// Whether a name without its extension is of the form of a product's module, as the name of none is.
bool IsProductModuleName(KivBasStringView name) {
  KivBasString of_none;
  if (Failed(of_none.Format(kProductModuleNameFormat, L"", kPlatformLetter))) return false;
  const size_t prefix = KivBasStringView(kProductModuleNameFormat).Find(L"%s");
  return name.Length() > of_none.Length() && KivBasStartsWithNoCase(name, of_none.View().Left(prefix)) &&
         KivBasEndsWithNoCase(name, of_none.View().Mid(prefix));
}

}  // namespace

KivBasResult SetupCheckModuleName(KivNamedLogger logger, const void* object, KivBasStringView product,
                                  KivBasStringView module_name) {
  KivBasString original;
  if (const KivBasResult read = ReadOriginalName(ModuleOf(object), original); Failed(read)) {
    KIV_TRACE_DEBUG(logger, read, product, module_name);
    return BAS_OK;
  }
  KivBasStringView built_as = original;
  if (KivBasEndsWithNoCase(built_as, kModuleExtension))
    built_as = built_as.Left(built_as.Length() - kModuleExtension.Length());
  if (!IsProductModuleName(built_as) || KivBasEqualsNoCase(built_as, module_name)) return BAS_OK;
  KIV_TRACE_ERROR(logger, KIV_E_SETUP_MODULE_OF_ANOTHER_PRODUCT, product, module_name, original);
  return KIV_E_SETUP_MODULE_OF_ANOTHER_PRODUCT;
}
