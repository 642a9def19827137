#include "system/startup/library_search.h"

#include "base/native/kernel32_imports.h"

KivBasResult KivBasRestrictLibrarySearch() {
  // This runs before the base initialisation, which would fill the table.
  if (!BasKernel32().IsLoaded()) KIV_TRY(KivBasKernel32Imports::Load());
  const auto restrict_search = BasKernel32().SetDefaultDllDirectories;
  if (!restrict_search) return BAS_E_NOT_AVAILABLE;
  return restrict_search(LOAD_LIBRARY_SEARCH_SYSTEM32) ? BAS_OK : KivBasLastError();
}
