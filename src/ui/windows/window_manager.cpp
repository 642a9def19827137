#include "ui/windows/window_manager.h"

#include "log/trace_failure.h"

KivBasResult KivUiWindowManager::CreateWindow(KivBasStringView name, KivUiResourceProvider& provider,
                                              KivBasRefPtr<KivUiWindow>& window) {
  const auto new_interface = [&](KivBasRefPtr<KivUiWindowInterface>& created) {
    if (name.IsEmpty()) return BAS_E_INVALIDARG;
    KIV_TRY(created.Create());
    KIV_TRY(created->Create(name));
    return created->AddResourceProvider(provider);
  };
  KIV_TRY_TRACED(logger_, windows_.Open(name, new_interface, *this, window), name);
  return BAS_OK;
}

void KivUiWindowManager::RemoveWindow(const KivUiWindow& window) { windows_.Remove(window.GetName(), window); }
