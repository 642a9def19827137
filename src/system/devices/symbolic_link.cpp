#include "system/devices/symbolic_link.h"

#include "base/native/counted_string.h"
#include "base/native/handle.h"
#include "base/native/ntdll_files.h"

namespace {

NTSTATUS ReadTarget(HANDLE link, size_t capacity, KivBasString& target, ULONG& needed) {
  if (Failed(target.SetLength(capacity))) return STATUS_NO_MEMORY;
  UNICODE_STRING text = BasCountedStringOver(target.Data(), capacity);
  const NTSTATUS status = ZwQuerySymbolicLinkObject(link, &text, &needed);
  target.Truncate(NtSuccess(status) ? BasViewOf(text).Length() : 0);
  return status;
}

}  // namespace

NTSTATUS KivBasReadSymbolicLink(KivBasStringView name, KivBasString& target) {
  UNICODE_STRING link_name{};
  if (Failed(BasCountedStringOf(name, link_name))) return STATUS_NAME_TOO_LONG;
  const OBJECT_ATTRIBUTES attributes{.ObjectName = &link_name, .Attributes = OBJ_CASE_INSENSITIVE};
  KivBasHandle link;
  NTSTATUS status = ZwOpenSymbolicLinkObject(link.Receive(), SYMBOLIC_LINK_QUERY, &attributes);
  if (!NtSuccess(status)) return status;

  KivBasString text;
  ULONG needed = 0;
  status = ReadTarget(link.Get(), MAX_PATH, text, needed);
  if (status == STATUS_BUFFER_TOO_SMALL || status == STATUS_BUFFER_OVERFLOW)
    status = ReadTarget(link.Get(), needed / sizeof(wchar_t) + 1, text, needed);
  if (NtSuccess(status)) target = std::move(text);
  return status;
}

KivBasResult KivBasQuerySymbolicLink(KivBasStringView name, KivBasString& target) {
  return NtResult(KivBasReadSymbolicLink(name, target));
}

KivBasResult KivBasQueryDosDeviceTarget(KivBasStringView device_name, KivBasString& target) {
  KivBasString name;
  KIV_TRY(name.Concat(L"\\??\\", device_name));
  return KivBasQuerySymbolicLink(name, target);
}
