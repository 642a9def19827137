// Stands in for kivclitx.dll. The file "known" in its folder holds a certificate's SHA-256 digest and the record for
// it. The calls that it got are added to the probe's report.

#include <cstdio>
#include <cstring>
#include <string>

#include "base/result.h"

namespace {

constexpr size_t kDigestSize = 32;

// The table is spelled out by slot, apart from the caller's declaration, so that it can show a fault in that one.
enum Slot { kRelease = 1, kFindCertificate = 42, kReleaseCertificate = 43, kSlots };

void* operations[kSlots];
void** instance = operations;
uint8_t known[128];
std::string calls;

void __thiscall Release(void* self) { calls += self == &instance ? " release" : " stray"; }

KivBasResult __thiscall FindCertificate(void*, const uint8_t* sha256, void** record) {
  calls += " find";
  if (std::memcmp(sha256, known, kDigestSize) != 0) return BAS_E_NOT_FOUND;
  *record = known + kDigestSize;
  return BAS_OK;
}

void __thiscall ReleaseCertificate(void*, void** record) {
  calls += *record == known + kDigestSize ? " free" : " stray";
}

}  // namespace

extern "C" KivBasResult KivModuleInit() {
  calls = "init";
  return BAS_OK;
}

extern "C" KivBasResult KivModuleFinish() {
  std::printf("core=%s\t", calls.c_str());
  return BAS_OK;
}

extern "C" KivBasResult QuarnelSetBinaryPath(const wchar_t* folder) {
  FILE* const file = _wfopen((std::wstring(folder) + L"\\known").c_str(), L"rb");
  if (!file) return BAS_E_FILE_NOT_FOUND;
  std::fread(known, 1, sizeof(known), file);
  std::fclose(file);
  return BAS_OK;
}

extern "C" KivBasResult QuarnelGetInstance_V2(void** created, uint32_t) {
  operations[kRelease] = reinterpret_cast<void*>(Release);
  operations[kFindCertificate] = reinterpret_cast<void*>(FindCertificate);
  operations[kReleaseCertificate] = reinterpret_cast<void*>(ReleaseCertificate);
  *created = &instance;
  return BAS_OK;
}

extern "C" void QuarnelSetLogger() { calls += " stray"; }
extern "C" void QuarnelSetTempPath() { calls += " stray"; }
