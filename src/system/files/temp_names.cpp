#include "system/files/temp_names.h"

#include "base/guid.h"
#include "base/paths/path_combine.h"
#include "base/random.h"
#include "system/process/environment.h"

namespace {

KivBasGuid RandomGuid() {
  constexpr size_t kVersionByte = 6;
  constexpr size_t kVariantByte = 8;
  KivBasGuid guid;
  BasRandomFill(guid.bytes, sizeof(guid.bytes));
  guid.bytes[kVersionByte] = (guid.bytes[kVersionByte] & 0x0F) | 0x40;
  guid.bytes[kVariantByte] = (guid.bytes[kVariantByte] & 0x3F) | 0x80;
  return guid;
}

}  // namespace

KivBasResult KivBasGetTempDirectory(KivBasTextBuffer& directory, size_t* needed) {
  KivBasString text;
  KIV_TRY(KivBasGetTempDirectoryToBuffer(text));
  return KivBasTextBufferAssign(text, directory, needed);
}

KivBasResult KivBasGetTempDirectoryToBuffer(KivBasStringBuffer directory) {
  for (const wchar_t* const variable : {L"TMP", L"TEMP", L"USERPROFILE"}) {
    KivBasString value;
    KIV_TRY(KivBasQueryEnvironmentVariableAlloc(variable, value));
    if (!value.IsEmpty()) return KivBasGetFullPath(value, directory);
  }
  return BAS_E_PATH_NOT_FOUND;
}

KivBasResult KivBasTempNameToBuffer(KivBasStringBuffer name) {
  KIV_TRY(name.Assign(L"kiv-"));
  return RandomGuid().AppendToString(name);
}

KivBasResult KivBasTempFileNameToBuffer(KivBasStringBuffer name) {
  KIV_TRY(KivBasTempNameToBuffer(name));
  return name.Append(L".tmp");
}

KivBasResult KivBasTempFilePathIn(KivBasStringView folder, KivBasString& path) {
  KivBasString name;
  KIV_TRY(KivBasTempFileNameToBuffer(name));
  return KivBasPathCombine(folder, name, path);
}
