#pragma once

// The native calls on files, sections, volumes and symbolic-link objects. The SDK has their dispositions and options.

#include "base/native/ntdll.h"

inline constexpr ULONG FILE_SHARE_READ_WRITE = FILE_SHARE_READ | FILE_SHARE_WRITE;
inline constexpr ULONG FILE_SHARE_ALL = FILE_SHARE_READ_WRITE | FILE_SHARE_DELETE;

inline constexpr ACCESS_MASK SYMBOLIC_LINK_QUERY = 0x1;

enum FILE_INFORMATION_CLASS : ULONG {
  FileBothDirectoryInformation = 3,
  FileBasicInformation = 4,
  FileStandardInformation = 5,
  FileInternalInformation = 6,
  FileNameInformation = 9,
  FileRenameInformation = 10,
  FileDispositionInformation = 13,
  FilePositionInformation = 14,
  FileEndOfFileInformation = 20,
  FilePipeInformation = 23,
  FilePipeLocalInformation = 24,
  FileCompletionInformation = 30,
  FileAttributeTagInformation = 35,
};

struct FILE_BOTH_DIR_INFORMATION {
  ULONG NextEntryOffset;
  ULONG FileIndex;
  ULONGLONG CreationTime;
  ULONGLONG LastAccessTime;
  ULONGLONG LastWriteTime;
  ULONGLONG ChangeTime;
  ULONGLONG EndOfFile;
  ULONGLONG AllocationSize;
  ULONG FileAttributes;
  ULONG FileNameLength;
  ULONG EaSize;
  BYTE ShortNameLength;
  wchar_t ShortName[12];
  wchar_t FileName[1];
};
static_assert(offsetof(FILE_BOTH_DIR_INFORMATION, FileName) == 94);

// When it is set, a zero leaves that time or the attributes as they are.
struct FILE_BASIC_INFORMATION {
  ULONGLONG CreationTime = 0;
  ULONGLONG LastAccessTime = 0;
  ULONGLONG LastWriteTime = 0;
  ULONGLONG ChangeTime = 0;
  ULONG FileAttributes = 0;
};
static_assert(sizeof(FILE_BASIC_INFORMATION) == 40);

struct FILE_STANDARD_INFORMATION {
  ULONGLONG AllocationSize;
  ULONGLONG EndOfFile;
  ULONG NumberOfLinks;
  BOOLEAN DeletePending;
  BOOLEAN Directory;
};

// What tells one file on a volume from another, whatever its names.
struct FILE_INTERNAL_INFORMATION {
  ULONGLONG IndexNumber;
};

// The name of an open file within its volume; the rest of the name follows.
struct FILE_NAME_INFORMATION {
  ULONG FileNameLength;
  WCHAR FileName[1];
};

struct FILE_RENAME_INFORMATION {
  BOOLEAN ReplaceIfExists;
  HANDLE RootDirectory;
  ULONG FileNameLength;
  wchar_t FileName[1];
};

struct FILE_DISPOSITION_INFORMATION {
  BOOLEAN DeleteFile;
};

struct FILE_END_OF_FILE_INFORMATION {
  ULONGLONG EndOfFile;
};

struct FILE_ATTRIBUTE_TAG_INFORMATION {
  ULONG FileAttributes;
  ULONG ReparseTag;
};

enum FS_INFORMATION_CLASS : ULONG {
  FileFsVolumeInformation = 1,
  FileFsSizeInformation = 3,
  FileFsFullSizeInformation = 7
};

// The label follows.
struct FILE_FS_VOLUME_INFORMATION {
  LARGE_INTEGER VolumeCreationTime;
  ULONG VolumeSerialNumber;
  ULONG VolumeLabelLength;
  BOOLEAN SupportsObjects;
  WCHAR VolumeLabel[1];
};

struct FILE_FS_SIZE_INFORMATION {
  ULONGLONG TotalAllocationUnits;
  ULONGLONG AvailableAllocationUnits;
  ULONG SectorsPerAllocationUnit;
  ULONG BytesPerSector;
};

struct FILE_FS_FULL_SIZE_INFORMATION {
  ULONGLONG TotalAllocationUnits;
  ULONGLONG CallerAvailableAllocationUnits;
  ULONGLONG ActualAvailableAllocationUnits;
  ULONG SectorsPerAllocationUnit;
  ULONG BytesPerSector;
};

enum SECTION_INHERIT : ULONG { ViewShare = 1, ViewUnmap = 2 };

extern "C" {

BOOLEAN NTAPI RtlDosPathNameToNtPathName_U(const wchar_t* dos_path, UNICODE_STRING* nt_path, wchar_t** file_part,
                                           void* relative_name);
ULONG NTAPI RtlGetFullPathName_U(const wchar_t* path, ULONG size, wchar_t* buffer, wchar_t** file_part);
ULONG NTAPI RtlGetCurrentDirectory_U(ULONG size, wchar_t* buffer);

NTSTATUS NTAPI ZwCreateFile(HANDLE* file, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes,
                            IO_STATUS_BLOCK* io_status, const LARGE_INTEGER* allocation_size, ULONG file_attributes,
                            ULONG share, ULONG disposition, ULONG options, const void* ea_buffer, ULONG ea_size);
NTSTATUS NTAPI ZwOpenFile(HANDLE* file, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes,
                          IO_STATUS_BLOCK* io_status, ULONG share, ULONG options);
NTSTATUS NTAPI ZwQueryAttributesFile(const OBJECT_ATTRIBUTES* attributes, FILE_BASIC_INFORMATION* information);

NTSTATUS NTAPI ZwReadFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, void* apc_context, IO_STATUS_BLOCK* io_status,
                          void* buffer, ULONG size, const LARGE_INTEGER* offset, ULONG* key);
NTSTATUS NTAPI ZwWriteFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, void* apc_context,
                           IO_STATUS_BLOCK* io_status, const void* buffer, ULONG size, const LARGE_INTEGER* offset,
                           ULONG* key);
NTSTATUS NTAPI ZwFlushBuffersFile(HANDLE file, IO_STATUS_BLOCK* io_status);
NTSTATUS NTAPI ZwCancelIoFile(HANDLE file, IO_STATUS_BLOCK* io_status);

NTSTATUS NTAPI ZwQueryInformationFile(HANDLE file, IO_STATUS_BLOCK* io_status, void* buffer, ULONG size,
                                      FILE_INFORMATION_CLASS kind);
NTSTATUS NTAPI ZwSetInformationFile(HANDLE file, IO_STATUS_BLOCK* io_status, const void* buffer, ULONG size,
                                    FILE_INFORMATION_CLASS kind);
NTSTATUS NTAPI ZwQueryVolumeInformationFile(HANDLE file, IO_STATUS_BLOCK* io_status, void* buffer, ULONG size,
                                            FS_INFORMATION_CLASS kind);
NTSTATUS NTAPI ZwQueryDirectoryFile(HANDLE directory, HANDLE event, PIO_APC_ROUTINE apc, void* apc_context,
                                    IO_STATUS_BLOCK* io_status, void* buffer, ULONG size, FILE_INFORMATION_CLASS kind,
                                    BOOLEAN single_entry, const UNICODE_STRING* pattern, BOOLEAN restart);

NTSTATUS NTAPI ZwDeviceIoControlFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, void* apc_context,
                                     IO_STATUS_BLOCK* io_status, ULONG code, const void* in, ULONG in_size, void* out,
                                     ULONG out_size);
NTSTATUS NTAPI ZwFsControlFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, void* apc_context,
                               IO_STATUS_BLOCK* io_status, ULONG code, const void* in, ULONG in_size, void* out,
                               ULONG out_size);

NTSTATUS NTAPI ZwCreateSection(HANDLE* section, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes,
                               const LARGE_INTEGER* size, ULONG protection, ULONG allocation, HANDLE file);
NTSTATUS NTAPI ZwOpenSection(HANDLE* section, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes);
NTSTATUS NTAPI ZwMapViewOfSection(HANDLE section, HANDLE process, void** base, ULONG_PTR zero_bits, SIZE_T commit_size,
                                  LARGE_INTEGER* offset, SIZE_T* size, SECTION_INHERIT inherit, ULONG allocation,
                                  ULONG protection);
NTSTATUS NTAPI ZwUnmapViewOfSection(HANDLE process, void* base);
NTSTATUS NTAPI ZwFlushVirtualMemory(HANDLE process, void** base, SIZE_T* size, IO_STATUS_BLOCK* io_status);

NTSTATUS NTAPI ZwOpenSymbolicLinkObject(HANDLE* link, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes);
NTSTATUS NTAPI ZwQuerySymbolicLinkObject(HANDLE link, UNICODE_STRING* target, ULONG* needed);

}  // extern "C"

template <typename Information>
NTSTATUS BasQueryFileInformation(HANDLE file, FILE_INFORMATION_CLASS kind, Information& information) {
  IO_STATUS_BLOCK io_status{};
  return ZwQueryInformationFile(file, &io_status, &information, sizeof(information), kind);
}

template <typename Information>
NTSTATUS BasSetFileInformation(HANDLE file, FILE_INFORMATION_CLASS kind, const Information& information) {
  IO_STATUS_BLOCK io_status{};
  return ZwSetInformationFile(file, &io_status, &information, sizeof(information), kind);
}

// The final status of a request that was started without an event: a pending one is waited for on its file.
inline NTSTATUS BasCompleteIo(HANDLE file, NTSTATUS status, const IO_STATUS_BLOCK& io_status) {
  if (status != STATUS_PENDING) return status;
  status = ZwWaitForSingleObject(file, FALSE, nullptr);
  return NtSuccess(status) ? io_status.Status : status;
}
