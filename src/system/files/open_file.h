#pragma once

#include "base/native/handle.h"
#include "base/native/ntdll_files.h"
#include "base/text/string_view.h"

// The arguments of a native open, for designated initialisers: {.access = FILE_READ_DATA, .share = FILE_SHARE_READ}.
struct KivBasOpenRequest {
  ACCESS_MASK access = 0;
  ULONG share = FILE_SHARE_ALL;
  ULONG disposition = FILE_OPEN;
  ULONG options = 0;
  ULONG attributes = 0;
  const void* security_descriptor = nullptr;
  const LARGE_INTEGER* allocation_size = nullptr;
};

// All of these store the handle only on success.

// Opens by object path, or by a name below an open parent directory.
NTSTATUS KivBasOpenNtFile(HANDLE parent, const UNICODE_STRING& name, const KivBasOpenRequest& request,
                          KivBasHandle& file);

KivBasResult KivBasOpenFile(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file);

// Opens an existing file, directory, device or pipe.
KivBasResult KivBasOpenFile(KivBasStringView path, ACCESS_MASK access, ULONG share, ULONG options, KivBasHandle& file);

// Opens a data file for synchronous use and creates it, with the given native descriptor, when it is missing.
KivBasResult KivBasCreateFile(KivBasStringView path, ACCESS_MASK access, ULONG share, const void* security_descriptor,
                              KivBasHandle& file, IO_STATUS_BLOCK* io_status = nullptr);
