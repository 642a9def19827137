#pragma once

#include <optional>

#include "base/native/os_info.h"
#include "base/text/string.h"

// What the readable name of a Windows is made from.
struct KivBasOsNameFacts {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  KivBasProductType product_type = KivBasProductType::kWorkstation;
  KivBasArchitecture architecture = KivBasArchitecture::kX86;
  uint32_t suite_mask = 0;
  KivBasStringView service_pack;
  // A PRODUCT_* number. Only version 6.0 is named by it.
  std::optional<uint32_t> product_kind;
};

// For example "Microsoft(R) Windows(R) 7 (64-bit), 6.1.7601 Service Pack 1 Build 7601".
KivBasResult KivBasFormatOsProductName(const KivBasOsNameFacts& facts, KivBasStringBuffer name);

// The name of the running system. The native entry-point table must be loaded.
KivBasResult KivBasBuildOsProductName(KivBasStringBuffer name);
