#include "net/machineid/store.h"

#include <algorithm>

#include "base/hash/crc32.h"
#include "base/paths/path_combine.h"
#include "base/streams/stream_values.h"
#include "log/trace_failure.h"
#include "net/machineid/blowfish.h"
#include "net/machineid/cipher_stream.h"
#include "settings.h"
#include "system/files/attributes.h"
#include "system/files/directories.h"
#include "system/files/write_without_links.h"
#include "system/folders/known_folders.h"

namespace {

void Hide(KivBasStringView path) {
  KivBasFileBasicInfo info;
  info.AddHidden();
  (void)KivBasSetFileBasicInfo(path, info);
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
  if (Failed(result) && may_create) {
    result = KivBasCreateDirectory(folder);
    if (Succeeded(result)) Hide(folder);
  }
  KIV_TRACE_IF_FAILED(logger_, kWarn, result, folder);
  return result;
}

KivBasResult KivFmwMachineIdStore::ReadStore(KivBasString& id) const {
  id.Clear();
  KivBasString path;
  KIV_TRY(GetPath(path));
  KivBasFileStream file;
  if (const KivBasResult opened = file.OpenForReading(path); Failed(opened)) {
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
  // Any user may make the store's folder or the file first, and an elevated process must not write where that user
  // points. The file is emptied, not made anew, so a hidden one is no obstacle.
  KivBasFileStream file;
  KIV_TRY_TRACED(logger_, KivBasCreateForWritingWithoutLinks(path, KivBasFileShare::kRead, file), path);
  Hide(path);
  KIV_TRY_TRACED(logger_, Encipher(id, file), path);
  return BAS_OK;
}
