#include "log/config/path_variables.h"

#include "base/format/number_writer.h"
#include "base/native/ntdll.h"
#include "base/paths/path_parts.h"
#include "system/folders/known_folders.h"
#include "system/identity/account_name.h"
#include "system/identity/machine.h"
#include "system/process/image_path.h"

namespace {

struct Variable {
  KivBasStringView name;
  KivBasResult (*get)(KivBasString& value);
};

KivBasResult GetProcessName(KivBasString& name) {
  KivBasString path;
  KIV_TRY(KivBasGetProcessImagePathString(BasCurrentProcessId(), path));
  return name.Assign(KivBasPathBaseNameOf(path));
}

constexpr Variable kVariables[] = {
    {L"process", GetProcessName},
    {L"user", [](auto& value) { return KivBasGetCurrentUserName(value); }},
    {L"pid", [](auto& value) { return BasFormatUnsigned(BasCurrentProcessId(), value); }},
    {L"hostname", [](auto& value) { return KivBasGetComputerName(value); }},
    {L"winlocalappdata", [](auto& value) { return KivBasGetKnownFolder(KivBasFolderId::kLocalAppData, value); }},
    {L"home", [](auto& value) { return KivBasGetKnownFolder(KivBasFolderId::kUserProfile, value); }},
};

KivBasResult AppendVariable(KivBasStringView name, KivBasString& out) {
  for (const Variable& variable : kVariables) {
    if (variable.name != name) continue;
    KivBasString value;
    KIV_TRY(variable.get(value));
    return out.Append(value);
  }
  return BAS_E_INVALID_DATA;
}

}  // namespace

KivBasResult LogExpandPathVariables(KivBasStringView text, KivBasString& out) {
  constexpr KivBasStringView kOpening = L"${";
  while (!text.IsEmpty()) {
    if (text.StartsWith(kOpening)) {
      const size_t end = text.FindChar(L'}');
      if (end == kKivBasNotFound) return out.Append(text);
      KIV_TRY(AppendVariable(text.Left(end).Mid(kOpening.Length()), out));
      text = text.Mid(end + 1);
    } else {
      KIV_TRY(out.PushBack(text.Front()));
      text = text.Mid(text.StartsWith(L"$$") ? 2 : 1);
    }
  }
  return BAS_OK;
}
