#pragma once

#include <cstdint>

enum KivCabinetFlag : uint16_t { kCabinetHasPrevious = 1, kCabinetHasNext = 2, kCabinetHasReserve = 4 };

// The start of every cabinet file, as it is stored.
struct KivCabinetFixedHeader {
  static constexpr uint32_t kSignature = 0x4643534D;  // "MSCF"
  static constexpr uint16_t kVersion = 0x0103;

  uint32_t signature;
  uint32_t reserved1;
  uint32_t cabinet_size;
  uint32_t reserved2;
  uint32_t files_offset;
  uint32_t reserved3;
  uint16_t version;
  uint16_t folder_count;
  uint16_t file_count;
  uint16_t flags;
  uint16_t set_id;
  uint16_t index_in_set;
};
static_assert(sizeof(KivCabinetFixedHeader) == 36);

// Follows it under kCabinetHasReserve.
struct KivCabinetReserveSizes {
  uint16_t header;
  uint8_t folder;
  uint8_t data;
};
