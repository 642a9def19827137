#pragma once

// The native calls on registry keys.

#include "base/native/ntdll.h"

enum KEY_INFORMATION_CLASS : ULONG { KeyNodeInformation = 1, KeyNameInformation = 3 };
enum KEY_VALUE_INFORMATION_CLASS : ULONG { KeyValueFullInformation = 1, KeyValuePartialInformation = 2 };

// Lengths are in bytes, and names do not end in a NUL.
struct KEY_NODE_INFORMATION {
  ULONG LastWriteTime[2];
  ULONG TitleIndex;
  ULONG ClassOffset;
  ULONG ClassLength;
  ULONG NameLength;
  wchar_t Name[1];
};

struct KEY_NAME_INFORMATION {
  ULONG NameLength;
  wchar_t Name[1];
};

struct KEY_VALUE_FULL_INFORMATION {
  ULONG TitleIndex;
  ULONG Type;
  ULONG DataOffset;
  ULONG DataLength;
  ULONG NameLength;
  wchar_t Name[1];
};

struct KEY_VALUE_PARTIAL_INFORMATION {
  ULONG TitleIndex;
  ULONG Type;
  ULONG DataLength;
  BYTE Data[1];
};

extern "C" {

NTSTATUS NTAPI RtlOpenCurrentUser(ACCESS_MASK access, HANDLE* key);

NTSTATUS NTAPI ZwOpenKey(HANDLE* key, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes);
NTSTATUS NTAPI ZwCreateKey(HANDLE* key, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes, ULONG title_index,
                           const UNICODE_STRING* key_class, ULONG options, ULONG* disposition);
NTSTATUS NTAPI ZwDeleteKey(HANDLE key);
NTSTATUS NTAPI ZwQueryKey(HANDLE key, KEY_INFORMATION_CLASS kind, void* buffer, ULONG size, ULONG* needed);
NTSTATUS NTAPI ZwEnumerateKey(HANDLE key, ULONG index, KEY_INFORMATION_CLASS kind, void* buffer, ULONG size,
                              ULONG* needed);

NTSTATUS NTAPI ZwQueryValueKey(HANDLE key, const UNICODE_STRING* name, KEY_VALUE_INFORMATION_CLASS kind, void* buffer,
                               ULONG size, ULONG* needed);
NTSTATUS NTAPI ZwEnumerateValueKey(HANDLE key, ULONG index, KEY_VALUE_INFORMATION_CLASS kind, void* buffer, ULONG size,
                                   ULONG* needed);
NTSTATUS NTAPI ZwSetValueKey(HANDLE key, const UNICODE_STRING* name, ULONG title_index, ULONG type, const void* data,
                             ULONG size);
NTSTATUS NTAPI ZwDeleteValueKey(HANDLE key, const UNICODE_STRING* name);
NTSTATUS NTAPI ZwFlushKey(HANDLE key);

NTSTATUS NTAPI ZwLoadKey(const OBJECT_ATTRIBUTES* key, const OBJECT_ATTRIBUTES* file);
NTSTATUS NTAPI ZwUnloadKey(const OBJECT_ATTRIBUTES* key);

}  // extern "C"
