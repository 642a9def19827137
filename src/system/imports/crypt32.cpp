// libcurl reads Windows' certificate store through crypt32.dll, which is not among the libraries that Windows always
// maps from its own folder. These take the place of the import library's table entries, which libcurl calls through:
// each loads the library by full path on first use, rather than have Windows look for it beside the program as that
// starts.

#include "base/native/windows.h"
#include "system/process/system_entry_point.h"

// These need Windows' headers before them.
#include <wincrypt.h>

namespace {

constexpr wchar_t kLibrary[] = L"crypt32.dll";

// What each call answers for failure, with the reason where its callers look for one.
template <typename Answer>
Answer Missing() {
  SetLastError(ERROR_PROC_NOT_FOUND);
  return Answer{};
}

constinit KivBasSystemEntryPoint<decltype(::CertOpenSystemStoreW)> open_system_store(kLibrary, "CertOpenSystemStoreW");
constinit KivBasSystemEntryPoint<decltype(::CertCloseStore)> close_store(kLibrary, "CertCloseStore");
constinit KivBasSystemEntryPoint<decltype(::CertEnumCertificatesInStore)> enum_certificates(
    kLibrary, "CertEnumCertificatesInStore");
constinit KivBasSystemEntryPoint<decltype(::CertFreeCertificateContext)> free_certificate(kLibrary,
                                                                                          "CertFreeCertificateContext");
constinit KivBasSystemEntryPoint<decltype(::CertGetEnhancedKeyUsage)> get_enhanced_key_usage(kLibrary,
                                                                                             "CertGetEnhancedKeyUsage");
constinit KivBasSystemEntryPoint<decltype(::CertGetIntendedKeyUsage)> get_intended_key_usage(kLibrary,
                                                                                             "CertGetIntendedKeyUsage");

HCERTSTORE WINAPI OpenSystemStore(HCRYPTPROV_LEGACY provider, const wchar_t* name) {
  const auto call = open_system_store.Get();
  return call ? call(provider, name) : Missing<HCERTSTORE>();
}

BOOL WINAPI CloseStore(HCERTSTORE store, DWORD flags) {
  const auto call = close_store.Get();
  return call ? call(store, flags) : Missing<BOOL>();
}

const CERT_CONTEXT* WINAPI EnumCertificates(HCERTSTORE store, const CERT_CONTEXT* previous) {
  const auto call = enum_certificates.Get();
  return call ? call(store, previous) : Missing<const CERT_CONTEXT*>();
}

BOOL WINAPI FreeCertificate(const CERT_CONTEXT* certificate) {
  const auto call = free_certificate.Get();
  return call ? call(certificate) : Missing<BOOL>();
}

BOOL WINAPI GetEnhancedKeyUsage(const CERT_CONTEXT* certificate, DWORD flags, CERT_ENHKEY_USAGE* usage, DWORD* size) {
  const auto call = get_enhanced_key_usage.Get();
  return call ? call(certificate, flags, usage, size) : Missing<BOOL>();
}

BOOL WINAPI GetIntendedKeyUsage(DWORD encoding, CERT_INFO* certificate, BYTE* usage, DWORD size) {
  const auto call = get_intended_key_usage.Get();
  return call ? call(encoding, certificate, usage, size) : Missing<BOOL>();
}

}  // namespace

// The names are those of the import library's entries; a call that libcurl newly makes fails to link, and belongs here.
extern "C" {
extern const decltype(&::CertOpenSystemStoreW) kiv_cert_open_system_store __asm__("__imp__CertOpenSystemStoreW@8");
extern const decltype(&::CertCloseStore) kiv_cert_close_store __asm__("__imp__CertCloseStore@8");
extern const decltype(&::CertEnumCertificatesInStore) kiv_cert_enum_certificates __asm__(
    "__imp__CertEnumCertificatesInStore@8");
extern const decltype(&::CertFreeCertificateContext) kiv_cert_free_certificate __asm__(
    "__imp__CertFreeCertificateContext@4");
extern const decltype(&::CertGetEnhancedKeyUsage) kiv_cert_get_enhanced_key_usage __asm__(
    "__imp__CertGetEnhancedKeyUsage@16");
extern const decltype(&::CertGetIntendedKeyUsage) kiv_cert_get_intended_key_usage __asm__(
    "__imp__CertGetIntendedKeyUsage@16");
}

const decltype(&::CertOpenSystemStoreW) kiv_cert_open_system_store = &OpenSystemStore;
const decltype(&::CertCloseStore) kiv_cert_close_store = &CloseStore;
const decltype(&::CertEnumCertificatesInStore) kiv_cert_enum_certificates = &EnumCertificates;
const decltype(&::CertFreeCertificateContext) kiv_cert_free_certificate = &FreeCertificate;
const decltype(&::CertGetEnhancedKeyUsage) kiv_cert_get_enhanced_key_usage = &GetEnhancedKeyUsage;
const decltype(&::CertGetIntendedKeyUsage) kiv_cert_get_intended_key_usage = &GetIntendedKeyUsage;
