#include "net/machineid/manager.h"

#include "base/guid.h"
#include "base/hash/hex_digest.h"
#include "base/hash/md5.h"
#include "base/hash/sha1.h"
#include "log/trace_failure.h"
#include "net/machineid/smbios.h"
#include "system/registry/key.h"

namespace {

using Mode = KivFmwMachineIdMode;

constexpr wchar_t kIdValue[] = L"data";
constexpr wchar_t kUnknownHardwareId[] = L"0";
constexpr uint32_t kLegacyVersions[] = {10, 9, 8};

bool IsWholeId(KivBasStringView id) { return id.Length() == KivCSCommonMachineIdManager::kIdLength; }

KivBasResult HashText(KivBasHash&& hash, KivBasStringView text, KivBasString& digits) {
  KivBasStringA narrow;
  KIV_TRY(narrow.AssignFromWide(text));
  return KivBasHexDigestOf(std::move(hash), KivBasBytesOf(narrow), digits);
}

KivBasResult AppendInstallDate(KivNamedLogger logger, KivBasString& text) {
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  KIV_TRY(key.SetOptions(KivBasRegViewIfAny(KivBasRegOptions::kView64)));
  if (Failed(key.Open(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"))) return BAS_OK;
  uint32_t date = 0;
  if (const KivBasResult read = key.ReadDwordOrZero(L"InstallDate", date); date == 0) KIV_TRACE_WARN(logger, read);
  return text.AppendFormat(L"%u", date);
}

bool ReadLegacyId(KivBasString& id) {
  for (const uint32_t version : kLegacyVersions) {
    KivBasString path;
    KivBasRegKey key(HKEY_LOCAL_MACHINE);
    if (Succeeded(path.Format(L"SOFTWARE\\Kiv\\Kiv%u\\Pelion\\Prevalence", version)) &&
        Succeeded(key.ReadSubkeyString(path, L"MID", KivBasRegViewIfAny(KivBasRegOptions::kView32), id)) &&
        !id.IsEmpty())
      return true;
  }
  return false;
}

KivBasResult MakeRandomId(KivBasString& id) {
  KivBasGuid guid;
  KIV_TRY(KivBasGuid::Create(guid));
  KIV_TRY(guid.ToString(id));
  return id.ReplaceAll(L"-", L"");
}

}  // namespace

KivBasResult KivCSCommonMachineIdManager::GetMachineId(KivBasString& id, KivBasString& hardware_id) {
  KIV_TRY(id.Assign(kUnknownId));
  KIV_TRY(ComputeHardwareId(hardware_id));
  if (!machine_id_.IsEmpty()) {
    KIV_TRY(id.Assign(machine_id_));
  } else {
    KivBasString found;
    KIV_TRY_TRACED(logger_, FindId(found));
    id = std::move(found);
  }
  KIV_TRACE_DEBUG(logger_, id);
  return BAS_OK;
}

KivBasResult KivCSCommonMachineIdManager::FindId(KivBasString& id) {
  KIV_TRY(GatherKeyName());
  if (Failed(ReadFromRegistry(id))) KIV_TRY(ReadFromStores(id));
  return IsWholeId(id) ? machine_id_.Assign(id) : BAS_OK;
}

KivBasResult KivCSCommonMachineIdManager::createMachineId(KivBasString& key_name) {
  KIV_TRY(GatherKeyName());
  return key_name.Assign(key_name_);
}

KivBasResult KivCSCommonMachineIdManager::GatherKeyName() {
  if (!key_name_.IsEmpty()) return BAS_OK;
  // Every program that shares the id hashes this very text.
  KivBasString text;
  KIV_TRY(text.Assign(L"KivCSCommonMachineIdManager::createMachineId"));
  KIV_TRY(AppendInstallDate(logger_, text));
  KivBasString name;
  KIV_TRY(HashText(KivBasMd5Hash(), text, name));
  KIV_TRY(name.ToUpperInPlace());
  for (const size_t group_end : {20, 16, 12, 8}) KIV_TRY(name.Insert(group_end, L"-"));
  key_name_ = std::move(name);
  return BAS_OK;
}

KivBasResult KivCSCommonMachineIdManager::OpenIdKey(Mode mode, KivBasRegKey& key) const {
  KivBasString path;
  KIV_TRY(path.Concat(L"SOFTWARE\\Classes\\CLSID\\{", key_name_, L"} "));  // The blank is part of the name.
  KIV_TRY(key.SetOptions(KivBasRegViewIfAny(KivBasRegOptions::kView32)));
  const KivBasResult result = mode == Mode::kCreate ? key.Create(path) : key.Open(path);
  KIV_TRACE_IF_FAILED(logger_, kWarn, result, path);
  return result;
}

KivBasResult KivCSCommonMachineIdManager::ReadFromRegistry(KivBasString& id) {
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  // A user who may not write the key must still find its id, or a second one would be made.
  if (!MayCreate() || Failed(OpenIdKey(Mode::kCreate, key))) KIV_TRY(OpenIdKey(Mode::kRead, key));
  if (Succeeded(key.ReadString(kIdValue, id)) && IsWholeId(id)) {
    if (MayCreate()) RestoreStore(id);
    return BAS_OK;
  }

  const KivBasResult stored = store().ReadStore(id);
  if (!MayCreate()) return stored;
  if (!IsWholeId(id)) return CreateNewId(id);
  KIV_TRACE_IF_FAILED(logger_, kWarn, key.WriteString(kIdValue, id));
  return BAS_OK;
}

// For a machine whose registry key cannot be had.
KivBasResult KivCSCommonMachineIdManager::ReadFromStores(KivBasString& id) {
  KIV_TRY(store().EnsureStoreFolder(MayCreate()));
  if (Succeeded(store().ReadStore(id)) && IsWholeId(id)) return BAS_OK;
  const KivBasResult result = ReadFromRegistry(id);
  return Failed(result) && MayCreate() ? CreateNewId(id) : result;
}

void KivCSCommonMachineIdManager::RestoreStore(KivBasStringView id) const {
  if (KivBasString stored; Failed(store().ReadStore(stored)) || !IsWholeId(stored)) (void)store().WriteStore(id);
}

KivBasResult KivCSCommonMachineIdManager::CreateNewId(KivBasString& id) {
  if (!ReadLegacyId(id)) KIV_TRY(MakeRandomId(id));
  if (!IsWholeId(id)) return BAS_OK;
  KIV_TRY(machine_id_.Assign(id));
  (void)store().WriteStore(id);
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  KIV_TRY(OpenIdKey(Mode::kCreate, key));
  KIV_TRACE_IF_FAILED(logger_, kWarn, key.WriteString(kIdValue, id));
  return BAS_OK;
}

// Only a real id is remembered.
KivBasResult KivCSCommonMachineIdManager::ComputeHardwareId(KivBasString& hardware_id) {
  if (hardware_id_.IsEmpty()) {
    KivFmwSmbiosReader reader(logger_);
    KivBasString uuid;
    if (!reader.Open() || !reader.GetSystemUuidText(uuid)) {
      KIV_TRACE_ERROR(logger_, BAS_E_NOT_FOUND);
      return hardware_id.Assign(kUnknownHardwareId);
    }
    KIV_TRACE_DEBUG(logger_, uuid);
    KivBasString digest;
    KIV_TRY(HashText(KivBasSha1Hash(), uuid, digest));
    hardware_id_ = std::move(digest);
  }
  return hardware_id.Assign(hardware_id_);
}
