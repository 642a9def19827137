#include "system/process/environment.h"

#include "base/native/counted_string.h"
#include "base/native/kernel32_imports.h"
#include "base/native/ntdll_process.h"
#include "base/object/scope_guard.h"

namespace {

UNICODE_STRING AreaOf(KivBasTextBuffer& buffer) { return BasCountedStringOver(buffer.Data(), buffer.Capacity()); }

KivBasResult TooSmall(size_t capacity, size_t* needed) {
  if (needed) *needed = capacity;
  return BAS_E_BUFFER_TOO_SMALL;
}

// The text that goes in may be the string's own, so the query fills another one.
template <typename Query>
KivBasResult FillString(Query query, KivBasString& out) {
  KivBasString filled;
  const KivBasResult result = KivBasFillAndGrow(query, filled);
  if (Succeeded(result)) out = std::move(filled);
  return result;
}

}  // namespace

KivBasResult BasExpandEnvironment(KivBasStringView text, KivBasTextBuffer& expanded, size_t* needed) {
  UNICODE_STRING source{};
  KIV_TRY(BasCountedStringOf(text, source));
  UNICODE_STRING area = AreaOf(expanded);
  ULONG size = 0;
  const NTSTATUS status = RtlExpandEnvironmentStrings_U(nullptr, &source, &area, &size);
  if (needed) *needed = size / sizeof(wchar_t);
  if (!NtSuccess(status)) expanded.Clear();
  KIV_TRY(NtResult(status));
  return expanded.SetLength(BasViewOf(area).Length());
}

KivBasResult BasExpandEnvironment(KivBasStringView text, KivBasString& expanded) {
  return FillString([text](KivBasTextBuffer& out, size_t* needed) { return BasExpandEnvironment(text, out, needed); },
                    expanded);
}

KivBasResult KivBasQueryEnvironmentVariable(KivBasStringView name, KivBasTextBuffer& value, size_t* needed) {
  UNICODE_STRING variable{};
  KIV_TRY(BasCountedStringOf(name, variable));
  UNICODE_STRING measured{};
  const NTSTATUS status = RtlQueryEnvironmentVariable_U(nullptr, &variable, &measured);
  const size_t length = status == STATUS_VARIABLE_NOT_FOUND ? 0 : measured.Length / sizeof(wchar_t);
  if (length >= value.Capacity()) return TooSmall(length + 1, needed);

  value.Clear();
  if (length == 0) return BAS_S_VARIABLE_NOT_SET;
  UNICODE_STRING area = AreaOf(value);
  KIV_TRY(NtResult(RtlQueryEnvironmentVariable_U(nullptr, &variable, &area)));
  return value.SetLength(BasViewOf(area).Length());
}

KivBasResult KivBasQueryEnvironmentVariableAlloc(KivBasStringView name, KivBasString& value) {
  return FillString(
      [name](KivBasTextBuffer& out, size_t* needed) { return KivBasQueryEnvironmentVariable(name, out, needed); },
      value);
}

KivBasResult KivBasAssignEnvironmentBlock(KivBasString& block) {
  block.Clear();
  const KivBasKernel32Imports& kernel32 = BasKernel32();
  if (!kernel32.GetEnvironmentStringsW || !kernel32.FreeEnvironmentStringsW) return BAS_E_NOT_AVAILABLE;
  wchar_t* const entries = kernel32.GetEnvironmentStringsW();
  if (!entries) return BAS_E_FAIL;
  const KivBasScopeGuard give_back([&] { return kernel32.FreeEnvironmentStringsW(entries); });

  size_t length = 0;
  while (entries[length] != L'\0') length += KivBasTextLengthW(entries + length) + 1;
  return block.Assign(entries, length + 1);
}
