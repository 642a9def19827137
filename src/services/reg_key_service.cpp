#include "services/reg_key_service.h"

#include "base/native/os_info.h"
#include "base/outcomes.h"
#include "services/text_answer.h"

KivBasResult KivBasRegKeyService::ReadString(KivBasStringView name, KivBasStringBuffer text) {
  return KivBasAssignOnSuccess([&](KivBasString& answer) { return key_.ReadString(name, answer); }, text);
}

KivBasResult KivBasRegKeyService::CreateEachComponent(KivBasStringView path) {
  KivBasStringVector components;
  KIV_TRY(KivBasSplitText(path, L"\\", KivBasSplit::kDropEmpty, components));
  for (const KivBasString& component : components) KIV_TRY(Create(component));
  return BAS_OK;
}

KivBasResult KivBasRegKeyService::DeleteSubkeyTree(KivBasStringView path) {
  const KivBasResult result = key_.DeleteSubkeyTree(path);
  return KivBasIsNotThere(result) ? BAS_E_KEY_NOT_FOUND : result;
}

bool KivBasRegKeyService::Is64BitWindows() { return KivBasIs64BitWindows(); }

KivBasResult KivBasRegKeyService::Close() {
  key_.Close();
  return BAS_OK;
}

KivBasResult KivBasCreateRegKeyService(HKEY root, KivBasRefPtr<KivBasRegKeyService>& service) {
  service.Reset();
  return service.Create(root);
}
