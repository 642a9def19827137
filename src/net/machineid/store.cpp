#include "net/machineid/store.h"

#include <algorithm>

#include "base/hash/crc32.h"
#include "base/native/ntdll_files.h"
#include "base/paths/path_combine.h"
#include "base/streams/stream_values.h"
#include "log/trace_failure.h"
#include "net/machineid/blowfish.h"
#include "net/machineid/cipher_stream.h"
#include "settings.h"
#include "system/files/attributes.h"
#include "system/files/directories.h"
#include "system/files/protected_folders.h"
#include "system/files/whole_file.h"
#include "system/folders/known_folders.h"

namespace {

// The folder is one that no one else may rename or replace.
void Hide(KivBasStringView folder) {
  KivBasFileBasicInfo info;
  info.AddHidden();
  (void)KivBasSetFileBasicInfo(folder, info);
}

KivBasResult GetCheckText(KivBasStringView id, KivBasString& check) {
  KivBasStringA narrow;
  KIV_TRY(narrow.AssignFromWide(id));
  return check.Format(L"%08x", BasCrc32Of(KivBasBytesOf(narrow)));
}

// Under another key the count is any number, so it is held against the file before memory is asked for.
KivBasResult ReadText(KivBasStream& plain, uint64_t file_size, KivBasString& text) {
  uint64_t length = 0;
  if (Failed(KivBasStreamReadValue(plain, length)) ||
      length > std::min<uint64_t>(file_size, INT32_MAX) / sizeof(wchar_t))
    return MID_E_STORE_DAMAGED;
  KIV_TRY(text.SetLength(static_cast<size_t>(length)));
  return Succeeded(plain.Read(text.Data(), text.Length() * sizeof(wchar_t))) ? BAS_OK : MID_E_STORE_DAMAGED;
}

KivBasResult Decipher(KivBasFileStream& file, KivBasString& id) {
  uint64_t file_size = 0;
  KIV_TRY(file.GetSize(file_size));
  KivFmwBlowfishDecipher cipher;
  KIV_TRY(cipher.SetKey(KivBasBytesOf(kSettingMachineIdStoreKey)));
  KivFmwCipherStream plain(file, cipher, KivFmwCipherStream::Mode::kRead);

  KivBasString stored_id;
  KivBasString stored_check;
  KivBasString check;
  KIV_TRY(ReadText(plain, file_size, stored_id));
  KIV_TRY(ReadText(plain, file_size, stored_check));
  if (Failed(GetCheckText(stored_id, check)) || check != stored_check) return MID_E_STORE_DAMAGED;
  id = std::move(stored_id);
  return BAS_OK;
}

KivBasResult Encipher(KivBasStringView id, KivBasStream& file) {
  KivBasString check;
  KIV_TRY(GetCheckText(id, check));
  KivFmwBlowfishCipher cipher;
  KIV_TRY(cipher.SetKey(KivBasBytesOf(kSettingMachineIdStoreKey)));
  KivFmwCipherStream plain(file, cipher, KivFmwCipherStream::Mode::kWrite);
  KIV_TRY(KivBasStreamWriteString(plain, id));
  KIV_TRY(KivBasStreamWriteString(plain, check));
  return plain.Finish();
}

}  // namespace

KivBasResult KivFmwMachineIdStore::GetStoreFolder(KivBasString& folder) {
  KivBasStringView application_data;
  KIV_TRY(KivBasKnownFolders::Lookup(KivBasFolderId::kCommonAppData, application_data));
  return KivBasPathJoin({application_data, L"Common Files"}, folder);
}

KivBasResult KivFmwMachineIdStore::GetPath(KivBasString& path) const {
  KIV_TRY(GetStoreFolder(path));
  return path.Append(L'\\', key_name_, L".dat");
}

KivBasResult KivFmwMachineIdStore::EnsureStoreFolder(bool may_create) const {
  KivBasString folder;
  KIV_TRY(GetStoreFolder(folder));
  KivBasResult result = KivBasDirectoryExists(folder);
  if (may_create) {
    const bool made = Failed(result);
    // Any user may make the folder first, and with it the right to change the store: such a folder is moved aside and
    // made anew, and only a folder that no one else may change is written into.
    KivBasProtectionRefusal refusal;
    result = KivBasProtectDataFolders(folder, refusal);
    if (Succeeded(result) && made) Hide(folder);
    if (Failed(result)) {
      KivBasString owner;
      if (refusal.owner.sub_authority_count > 0) (void)KivBasSidToString(refusal.owner, owner);
      KIV_TRACE_WARN(logger_, result, folder, refusal.path, owner);
      return result;
    }
  }
  KIV_TRACE_IF_FAILED(logger_, kWarn, result, folder);
  return result;
}

KivBasResult KivFmwMachineIdStore::ReadStore(KivBasString& id) const {
  id.Clear();
  KivBasString path;
  KIV_TRY(GetPath(path));
  KivBasFileStream file;
  KivBasProtectionRefusal refusal;
  const KivBasResult opened = KivBasOpenProtectedFile(path, file, refusal);
  if (opened == BAS_E_NOT_OWNER || opened == BAS_E_NOT_SUPPORTED) {
    // An id that another user could have chosen would name this machine in statistics and crash reports.
    KivBasString owner;
    if (refusal.owner.sub_authority_count > 0) (void)KivBasSidToString(refusal.owner, owner);
    KIV_TRACE_WARN(logger_, opened, path, refusal.path, owner);
    return BAS_E_FILE_NOT_FOUND;
  }
  if (Failed(opened)) {
    KIV_TRACE_INFO(logger_, opened, path);
    return opened;
  }
  KIV_TRY_TRACED(logger_, Decipher(file, id), path);
  return BAS_OK;
}

KivBasResult KivFmwMachineIdStore::WriteStore(KivBasStringView id) const {
  KIV_TRY(EnsureStoreFolder(/*may_create=*/true));
  KivBasString path;
  KIV_TRY(GetPath(path));
  // Readers see the old store or the new one, never a part.
  KivBasWholeFile file;
  KIV_TRY_TRACED(logger_, file.Begin(path, KivBasIfExists::kReplace), path);
  KIV_TRY_TRACED(logger_, Encipher(id, file.stream()), path);
  (void)BasSetFileInformation(file.stream().handle(), FileBasicInformation,
                              FILE_BASIC_INFORMATION{.FileAttributes = FILE_ATTRIBUTE_HIDDEN});
  KIV_TRY_TRACED(logger_, file.Commit(), path);
  return BAS_OK;
}
