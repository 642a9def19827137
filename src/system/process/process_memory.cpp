#include "system/process/process_memory.h"

KivBasResult KivBasReadProcessText(HANDLE process, const UNICODE_STRING& string, KivBasString& text) {
  KivBasString read;
  KIV_TRY(read.SetLength(string.Length / sizeof(wchar_t)));
  KIV_TRY(NtResult(ZwReadVirtualMemory(process, string.Buffer, read.Data(), read.Length() * sizeof(wchar_t), nullptr)));
  text = std::move(read);
  return BAS_OK;
}

KivBasResult KivBasReadProcessPeb(HANDLE process, PEB& peb) {
  PROCESS_BASIC_INFORMATION information{};
  KIV_TRY(NtResult(
      ZwQueryInformationProcess(process, ProcessBasicInformation, &information, sizeof(information), nullptr)));
  return KivBasReadProcessValue(process, information.PebBaseAddress, peb);
}
