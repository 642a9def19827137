#include "formats/packages/cabinet_creator.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "system/files/attributes.h"
#include "system/files/delete.h"
#include "system/files/temp_names.h"
#include "system/files/write_without_links.h"

namespace {

constexpr size_t kShortestPathPart = 3;
constexpr ULONG kLargestCabinet = 0x7FFFFFFF;
constexpr ULONG kFolderThreshold = 900000;
constexpr USHORT kStoredAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr int kFailed = -1;

// The library only hands paths back to our callbacks, so they travel as UTF-8 and may hold any character.
KivBasResult StorePath(KivBasStringView path, char* target, size_t capacity) {
  KivBasStringA narrow;
  KIV_TRY(narrow.AssignUtf8FromWide(path));
  if (narrow.Length() >= capacity) return BAS_E_INVALIDARG;
  memcpy(target, narrow.CStr(), narrow.Length() + 1);
  return BAS_OK;
}

// The library opens by name only the cabinet and its temporary files, each as it makes it. An elevated caller makes
// them where its user could have planted a link first. Like any open, this makes no folder.
KivBasResult OpenMadeFile(KivBasStringView path, int flags, KivBasFileStream& stream) {
  if (!(flags & _O_CREAT)) return BAS_E_NOT_SUPPORTED;
  KIV_TRY(KivBasDirectoryExists(KivBasPathParentViewOf(path)));
  const auto if_exists = flags & _O_EXCL ? KivBasIfExists::kFail : KivBasIfExists::kReplace;
  KivBasHandle file;
  KIV_TRY(KivBasOpenForWriting(path, if_exists, KivBasFileAccess::kReadWrite, KivBasFileShare::kAll, file));
  stream.Adopt(std::move(file), KivBasFileAccess::kReadWrite);
  return BAS_OK;
}

// The cabinet and the temporary files were made through their checked folders, and go in the same way, so that a link
// put on the way since leads the delete nowhere else.
KivBasResult DeleteMadeFile(KivBasStringView path) { return KivBasDeleteFileWithoutLinks(path, {}); }

}  // namespace

// To the library a file is a number: the address of its stream.
struct KivCabinetCreator::Callbacks {
  static KivCabinetCreator& Creator(void* context) { return *static_cast<KivCabinetCreator*>(context); }
  static KivBasFileStream& Stream(INT_PTR file) { return *reinterpret_cast<KivBasFileStream*>(file); }

  // The library reports only that something failed, so the reason is kept here.
  static bool Check(KivBasResult result, int* error, void* context) {
    if (Succeeded(result)) return true;
    if (Succeeded(Creator(context).first_failure_)) Creator(context).first_failure_ = result;
    *error = EIO;
    return false;
  }

  static FNFCIALLOC(Allocate) { return KivBasAllocate(cb, 1); }
  static FNFCIFREE(Free) { KivBasFree(memory); }
  static int DIAMONDAPI FilePlaced(PCCAB, char*, LONG, BOOL, void*) { return 0; }
  static LONG DIAMONDAPI Status(UINT, ULONG, ULONG, void*) { return 0; }
  // A second cabinet could only take the first one's name.
  static BOOL DIAMONDAPI NextCabinet(PCCAB, ULONG, void*) { return FALSE; }

  static KivBasResult OpenStream(KivCabinetCreator& creator, const char* narrow_path, int flags) {
    KivBasString path;
    KIV_TRY(path.AssignUtf8(narrow_path));
    KivBasOwnerPtr<KivBasFileStream> stream;
    KIV_TRY(stream.Create());
    KIV_TRY(OpenMadeFile(path, flags, *stream));
    if (path == creator.cabinet_path_) creator.cabinet_is_partial_ = true;
    return creator.open_files_.PushBack(std::move(stream));
  }

  static INT_PTR DIAMONDAPI Open(char* path, int flags, int, int* error, void* context) {
    if (!Check(OpenStream(Creator(context), path, flags), error, context)) return kFailed;
    return reinterpret_cast<INT_PTR>(Creator(context).open_files_.Back().Get());
  }

  static UINT DIAMONDAPI Read(INT_PTR file, void* buffer, UINT size, int* error, void* context) {
    uint32_t done = 0;
    const KivBasResult result = Stream(file).Read(buffer, size, &done);
    return result == BAS_E_END_OF_DATA || Check(result, error, context) ? done : kFailed;
  }

  static UINT DIAMONDAPI Write(INT_PTR file, void* data, UINT size, int* error, void* context) {
    return Check(Stream(file).Write(data, size), error, context) ? size : kFailed;
  }

  static LONG DIAMONDAPI Seek(INT_PTR file, LONG distance, int origin, int* error, void* context) {
    static_assert(SEEK_CUR == static_cast<int>(KivBasSeekOrigin::kCurrent) &&
                  SEEK_END == static_cast<int>(KivBasSeekOrigin::kEnd));
    uint64_t position = 0;
    const bool moved = Check(Stream(file).Seek(distance, static_cast<KivBasSeekOrigin>(origin)), error, context) &&
                       Check(Stream(file).GetPosition(position), error, context);
    return moved ? static_cast<LONG>(position) : kFailed;
  }

  static int DIAMONDAPI Close(INT_PTR file, int* error, void* context) {
    const KivBasResult result = Stream(file).Close();
    Creator(context).open_files_.EraseIf([&](const auto& stream) { return stream == &Stream(file); });
    return Check(result, error, context) ? 0 : kFailed;
  }

  static int DIAMONDAPI Delete(char* narrow_path, int* error, void*) {
    KivBasString path;
    if (Succeeded(path.AssignUtf8(narrow_path)) && Succeeded(DeleteMadeFile(path))) return 0;
    *error = EIO;
    return kFailed;
  }

  static KivBasResult FindFreeTempName(KivCabinetCreator& creator, KivBasString& path) {
    KivBasString name;
    KivBasFileBasicInfo taken;
    do {
      KIV_TRY(name.Format(L"CabTemp%04u", creator.temp_number_++));
      KIV_TRY(KivBasPathJoin({creator.temp_directory_, name}, path));
    } while (Succeeded(KivBasGetFileAttributes(path, taken)));
    return BAS_OK;
  }

  static BOOL DIAMONDAPI TempFile(char* name, int capacity, void* context) {
    KivBasString path;
    return Succeeded(FindFreeTempName(Creator(context), path)) && Succeeded(StorePath(path, name, capacity));
  }

  static INT_PTR DIAMONDAPI OpenInfo(char*, USHORT* date, USHORT* time, USHORT* attributes, int* error, void* context) {
    KivBasFileStream* source = Creator(context).source_;
    BY_HANDLE_FILE_INFORMATION facts;
    if (!Check(GetFileInformationByHandle(source->handle(), &facts) ? BAS_OK : KivBasLastError(), error, context))
      return kFailed;
    FILETIME local;
    if (!FileTimeToLocalFileTime(&facts.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, date, time))
      *date = *time = 0;
    *attributes = facts.dwFileAttributes & kStoredAttributes;
    return reinterpret_cast<INT_PTR>(source);
  }
};

KivCabinetCreator::~KivCabinetCreator() {
  if (context_) destroy_(context_);
  open_files_.Clear();
  if (cabinet_is_partial_) (void)DeleteMadeFile(cabinet_path_);
}

KivBasResult KivCabinetCreator::Describe(KivBasStringView cabinet_path) {
  const size_t last_backslash = cabinet_path.FindLastChar(L'\\');
  if (last_backslash == kKivBasNotFound || cabinet_path.Length() >= MAX_PATH) return BAS_E_INVALIDARG;
  const KivBasStringView directory = cabinet_path.Left(last_backslash + 1);
  const KivBasStringView name = cabinet_path.Mid(last_backslash + 1);
  if (directory.Length() < kShortestPathPart || name.Length() < kShortestPathPart) return BAS_E_INVALIDARG;

  parameters_ = {.cb = kLargestCabinet, .cbFolderThresh = kFolderThreshold, .iCab = 1, .iDisk = 1};
  strcpy(parameters_.szDisk, "Disk 1");
  KIV_TRY(StorePath(directory, parameters_.szCabPath, sizeof parameters_.szCabPath));
  KIV_TRY(StorePath(name, parameters_.szCab, sizeof parameters_.szCab));
  return cabinet_path_.Assign(cabinet_path);
}

KivBasResult KivCabinetCreator::Load() {
  KIV_TRY(library_.LoadSystemModule(L"Cabinet.dll"));
  KIV_TRY(library_.GetProcAddress("FCICreate", create_));
  KIV_TRY(library_.GetProcAddress("FCIAddFile", add_file_));
  KIV_TRY(library_.GetProcAddress("FCIFlushFolder", nullptr));
  KIV_TRY(library_.GetProcAddress("FCIFlushCabinet", flush_cabinet_));
  return library_.GetProcAddress("FCIDestroy", destroy_);
}

KivBasResult KivCabinetCreator::Create(KivBasStringView cabinet_path) {
  KIV_TRY(Describe(cabinet_path));
  KIV_TRY(KivBasGetTempDirectoryToBuffer(temp_directory_));
  if (Failed(Load())) return BAS_E_INVALIDARG;
  context_ = create_(&error_, Callbacks::FilePlaced, Callbacks::Allocate, Callbacks::Free, Callbacks::Open,
                     Callbacks::Read, Callbacks::Write, Callbacks::Close, Callbacks::Seek, Callbacks::Delete,
                     Callbacks::TempFile, &parameters_, this);
  return context_ ? BAS_OK : BAS_E_INVALIDARG;
}

KivBasResult KivCabinetCreator::Add(KivBasFileStream& source, KivBasStringView name) {
  KivBasStringA narrow_name;
  KIV_TRY(narrow_name.AssignFromWide(name));
  source_ = &source;
  return Outcome(add_file_(context_, narrow_name.Data(), narrow_name.Data(), /*fExecute=*/FALSE, Callbacks::NextCabinet,
                           Callbacks::Status, Callbacks::OpenInfo, tcompTYPE_MSZIP));
}

KivBasResult KivCabinetCreator::Finish() {
  KIV_TRY(Outcome(flush_cabinet_(context_, /*fGetNextCab=*/FALSE, Callbacks::NextCabinet, Callbacks::Status)));
  cabinet_is_partial_ = false;
  return BAS_OK;
}

KivBasResult KivCabinetCreator::Outcome(BOOL succeeded) const {
  KIV_TRY(first_failure_);
  return succeeded ? BAS_OK : BAS_E_FAIL;
}
