#pragma once

// Reading what another process keeps about itself. Whatever comes from there is outside input.

#include "base/native/counted_string.h"
#include "base/native/ntdll_process.h"
#include "base/text/string.h"

template <typename T>
KivBasResult KivBasReadProcessValue(HANDLE process, const T* address, T& value) {
  return NtResult(ZwReadVirtualMemory(process, address, &value, sizeof(value), nullptr));
}

// The characters of a counted string whose buffer lies in that process.
KivBasResult KivBasReadProcessText(HANDLE process, const UNICODE_STRING& string, KivBasString& text);

KivBasResult KivBasReadProcessPeb(HANDLE process, PEB& peb);

// Runs query(buffer, size, needed), which answers a counted string followed by its characters, a second time if the
// first buffer is too small.
template <typename Query>
KivBasResult KivBasQueryCountedName(Query query, KivBasString& name) {
  KivBasByteVector buffer;
  KIV_TRY(buffer.Resize(sizeof(UNICODE_STRING) + 2 * MAX_PATH * sizeof(wchar_t)));
  ULONG needed = 0;
  NTSTATUS status = query(buffer.Data(), buffer.Size(), &needed);
  if (!NtSuccess(status) && needed > buffer.Size()) {
    KIV_TRY(buffer.Resize(needed));
    status = query(buffer.Data(), buffer.Size(), &needed);
  }
  KIV_TRY(NtResult(status));
  return name.Assign(BasViewOf(*reinterpret_cast<const UNICODE_STRING*>(buffer.Data())));
}
