#include <array>
#include <string>

#include "base/native/windows.h"
#include "system/process/search_path.h"
#include "system/process/system_entry_point.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

// These need Windows' headers before them.
#include <bcrypt.h>
#include <wincrypt.h>

namespace {

std::wstring FolderOf(const wchar_t* library) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(GetModuleHandleW(library), path, MAX_PATH);
  const std::wstring full(path, length);
  return full.substr(0, full.find_last_of(L'\\'));
}

std::wstring SystemFolder() {
  KivBasString folder;
  EXPECT_OK(KivBasGetSystemModuleDirectory(folder));
  return ToStd(folder);
}

}  // namespace

// The program imports neither library: the calls bind on first use, to the system folder's copy.
TEST(LateImports, CallsOfLibcurlReachTheSystemsLibraries) {
  std::array<uint8_t, 32> bytes{};
  EXPECT_EQ(BCryptGenRandom(nullptr, bytes.data(), bytes.size(), BCRYPT_USE_SYSTEM_PREFERRED_RNG), 0);
  EXPECT_NE(bytes, decltype(bytes){});

  HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  ASSERT_NE(store, nullptr);
  int count = 0;
  for (const CERT_CONTEXT* certificate = nullptr; (certificate = CertEnumCertificatesInStore(store, certificate));)
    ++count;
  EXPECT_GT(count, 0);
  // What libcurl asks of each certificate, and it lets go of one before the end of the list.
  const CERT_CONTEXT* first = CertEnumCertificatesInStore(store, nullptr);
  ASSERT_NE(first, nullptr);
  DWORD size = 0;
  EXPECT_TRUE(CertGetEnhancedKeyUsage(first, 0, nullptr, &size) ||
              GetLastError() == static_cast<DWORD>(CRYPT_E_NOT_FOUND));
  BYTE usage[2];
  (void)CertGetIntendedKeyUsage(X509_ASN_ENCODING, first->pCertInfo, usage, sizeof usage);
  EXPECT_TRUE(CertFreeCertificateContext(first));
  EXPECT_TRUE(CertCloseStore(store, 0));

  EXPECT_EQ(FolderOf(L"bcrypt.dll"), SystemFolder());
  EXPECT_EQ(FolderOf(L"crypt32.dll"), SystemFolder());
}

TEST(SystemEntryPoint, IsNullForAMissingLibraryOrName) {
  constinit static KivBasSystemEntryPoint<void WINAPI()> missing_name(L"kernel32.dll", "NoSuchEntryPoint");
  constinit static KivBasSystemEntryPoint<void WINAPI()> missing_library(L"nosuchlibrary.dll", "Anything");
  EXPECT_EQ(missing_name.Get(), nullptr);
  EXPECT_EQ(missing_library.Get(), nullptr);
  constinit static KivBasSystemEntryPoint<decltype(::GetTickCount)> found(L"kernel32.dll", "GetTickCount");
  EXPECT_EQ(found.Get(), &::GetTickCount);
  EXPECT_EQ(found.Get(), &::GetTickCount);
}
