#include "engine/variables.h"

#include "base/format/number_parser.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_combine.h"

KivBasResult KivSetupVariables::SetString(KivBasStringView name, KivBasStringView text) {
  KivBasCsGuard guard(lock_);
  KIV_TRY(values_.Insert(name, text));
  return BAS_OK;
}

KivBasResult KivSetupVariables::SetBool(KivBasStringView name, bool flag) { return SetUInt(name, flag ? 1 : 0); }

KivBasResult KivSetupVariables::SetUInt(KivBasStringView name, uint32_t number) {
  KivBasString text;
  KIV_TRY(text.Format(L"%d", static_cast<int32_t>(number)));
  return SetString(name, text);
}

KivBasResult KivSetupVariables::GetString(KivBasStringView name, KivBasStringBuffer text) {
  KivBasCsGuard guard(lock_);
  const KivBasString* const value = values_.FindValue(name);
  return value ? text.Assign(*value) : BAS_E_NOT_FOUND;
}

KivBasResult KivSetupVariables::GetBool(KivBasStringView name, bool& flag) {
  uint32_t number = 0;
  KIV_TRY(GetUInt(name, number));
  flag = number != 0;
  return BAS_OK;
}

KivBasResult KivSetupVariables::GetUInt(KivBasStringView name, uint32_t& number) {
  KivBasString text;
  KIV_TRY(GetString(name, text));
  int32_t parsed = 0;
  const wchar_t* stop = nullptr;
  KIV_TRY(KivBasParseInt32(text, parsed, &stop));
  number = static_cast<uint32_t>(parsed);
  return BAS_OK;
}

KivBasResult KivSetupVariables::Remove(KivBasStringView name) {
  KivBasCsGuard guard(lock_);
  return values_.EraseKey(name) == BAS_OK ? BAS_OK : BAS_E_NOT_FOUND;
}

KivBasResult KivSetupVariables::GetPath(KivBasStringView name, KivBasStringView below, KivBasStringBuffer path) {
  KivBasString folder;
  KIV_TRY(GetString(name, folder));
  if (folder.IsEmpty()) return BAS_E_INVALID_DATA;
  if (below.IsEmpty()) return path.Assign(folder);
  return KivBasIsSafeRelativeName(below) ? KivBasPathCombine(folder, below, path) : BAS_E_INVALID_DATA;
}

KivSetupRestartMode KivSetupVariables::GetRestartMode() {
  uint32_t mode = 0;
  return Succeeded(GetUInt(svSystemRestartMode, mode)) ? KivSetupRestartMode{mode} : KivSetupRestartMode::kNone;
}
