#include "worker/operations/registry.h"

#include "base/outcomes.h"
#include "system/registry/key.h"

namespace {

using Step = KivBasResult (KivBasRegKey::*)(KivBasStringView);

// Takes the key through all parts of the path but the last, which it hands out.
KivBasResult Descend(KivBasStringView path, Step step, KivBasRegKey& key, KivBasString& last) {
  KivBasStringVector parts;
  KIV_TRY(KivBasSplitText(path, L"\\", KivBasSplit::kDropEmpty, parts));
  if (parts.IsEmpty()) return BAS_E_INVALIDARG;
  last = std::move(parts.Back());
  parts.PopBack();

  KIV_TRY(key.SetOptions(KivBasRegViewIfAny(KivBasRegOptions::kView64)));
  for (const KivBasString& part : parts) KIV_TRY((key.*step)(part));
  return BAS_OK;
}

}  // namespace

KivBasResult RegSetString(HKEY root, KivBasStringView path, KivBasStringView value) {
  KivBasRegKey key(root);
  KivBasString name;
  KIV_TRY(Descend(path, &KivBasRegKey::Create, key, name));
  return key.WriteString(name, value);
}

KivBasResult RegDeleteNamedValue(HKEY root, KivBasStringView path) {
  KivBasRegKey key(root);
  KivBasString name;
  KIV_TRY(Descend(path, &KivBasRegKey::Open, key, name));
  return key.DeleteValue(name);
}

KivBasResult RegDeleteKeyTree(HKEY root, KivBasStringView path) {
  KivBasRegKey key(root);
  KivBasString name;
  const KivBasResult reached = Descend(path, &KivBasRegKey::Open, key, name);
  return KivBasForgiveNotThere(Failed(reached) ? reached : key.DeleteSubkeyTree(name));
}

KivBasResult RegFlushKeyPath(HKEY root, KivBasStringView path) {
  KivBasRegKey key(root);
  KivBasString name;
  KivBasResult reached = Descend(path, &KivBasRegKey::Open, key, name);
  if (Succeeded(reached)) reached = key.Open(name);
  return KivBasForgiveNotThere(Failed(reached) ? reached : key.Flush());
}
