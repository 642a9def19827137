#pragma once

#include <cstdint>

#include "base/result.h"

enum class KivBasPlatform : uint32_t { kUnknown, kWindowsNt };
enum class KivBasArchitecture : uint32_t { kUnknown, kX86, kX64, kIa64 };
enum class KivBasProductType : uint8_t { kUnknown, kWorkstation, kDomainController, kServer };

// What is known about the running Windows. Base initialisation stores one for the process, which any thread then reads
// without a lock; until then it is all zero and every test answers false.
struct KivBasOsInfo {
  static constexpr uint32_t kMaxProductName = 255;

  constexpr bool IsAtLeast(uint32_t wanted_major, uint32_t wanted_minor) const {
    return IsNt() && (major > wanted_major || (major == wanted_major && minor >= wanted_minor));
  }
  constexpr bool IsVersion(uint32_t wanted_major, uint32_t wanted_minor) const {
    return IsNt() && major == wanted_major && minor == wanted_minor;
  }
  constexpr bool IsNt() const { return platform == KivBasPlatform::kWindowsNt; }
  constexpr bool IsWorkstation() const { return product_type == KivBasProductType::kWorkstation; }
  constexpr bool Is64Bit() const {
    return native_architecture == KivBasArchitecture::kX64 || native_architecture == KivBasArchitecture::kIa64;
  }

  KivBasPlatform platform = KivBasPlatform::kUnknown;
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  wchar_t product_name[kMaxProductName + 1] = {};
  KivBasArchitecture native_architecture = KivBasArchitecture::kUnknown;
  KivBasArchitecture process_architecture = KivBasArchitecture::kUnknown;
  uint32_t suite_mask = 0;
  KivBasProductType product_type = KivBasProductType::kUnknown;
  uint32_t service_pack_major = 0;
  uint32_t service_pack_minor = 0;
  bool stored = false;
};

const KivBasOsInfo& BasOsInfo();

// Gathers the facts and the product name from the system and stores them; a failure stores nothing. The native
// entry-point table must be loaded.
KivBasResult BasLoadOsInfo();

// The platform, the process's architecture and the stored flag are set here, whatever `info` says.
void KivBasSetOsInfo(const KivBasOsInfo& info);
void KivBasSetOsProductName(const wchar_t* name);

KivBasResult KivBasQueryNativeArchitecture(KivBasArchitecture& architecture);

inline bool KivBasIs64BitWindows() { return BasOsInfo().Is64Bit(); }
// Whether this is a 32-bit process on 64-bit Windows.
inline bool KivBasIsWow64Process() {
  return KivBasIs64BitWindows() && BasOsInfo().process_architecture == KivBasArchitecture::kX86;
}

bool KivBasIsWindowsXP(const KivBasOsInfo& os = BasOsInfo());
bool KivBasIsWindowsServer2003(const KivBasOsInfo& os = BasOsInfo());
bool KivBasIsWindowsVistaOrLater(const KivBasOsInfo& os = BasOsInfo());
