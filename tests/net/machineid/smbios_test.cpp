#include "net/machineid/smbios.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "tests/support/printers.h"

namespace {

using namespace std::string_literals;

const std::string kBios = "\0\4\0\0maker\0version\0\0"s;
const std::string kBare = "\x7\4\1\0\0\0"s;
const std::string kSystem =
    "\1\x1B\0\0\0\0\0\0\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF\0\0\0\0\0"s;
constexpr wchar_t kUuid[] = L"00112233-4455-6677-8899-aabbccddeeff";

// The first megabyte of a machine.
class Memory : public KivFmwPhysicalMemorySource {
 public:
  Memory(uint32_t entry_address, uint32_t table_address, const std::string& table, uint8_t checksum_error = 0) {
    std::string entry = "_SM_\0\x1F"s + std::string(25, '\0');
    const uint16_t length = table.size();
    memcpy(&entry[22], &length, 2);
    memcpy(&entry[24], &table_address, 4);
    entry[4] = static_cast<char>(checksum_error - std::accumulate(entry.begin(), entry.end(), 0));
    bytes_.replace(table_address, table.size(), table).replace(entry_address, entry.size(), entry);
  }

 private:
  KivBasResult ReadPhysical(uint32_t address, uint32_t length, uint8_t* buffer) override {
    bytes_.copy(reinterpret_cast<char*>(buffer), length, address);
    return BAS_OK;
  }

  std::string bytes_ = std::string(0x100000, '\0');
};

std::wstring UuidIn(Memory&& memory) {
  KivFmwSmbiosReader reader({});
  KivBasString text;
  return reader.Open(std::move(memory)) && reader.GetSystemUuidText(text) ? ToStd(text) : L"";
}

TEST(Smbios, WalksTheStructuresWithinTheTable) {
  EXPECT_EQ(UuidIn({0xF0010, 0xF8000, kBios + kBare + kSystem}), kUuid);
  for (const std::string& table : {kBios + kBare, kBios + kSystem.substr(0, 23), "\0\xF0"s + kSystem, "\0\4\0\0abc"s})
    EXPECT_EQ(UuidIn({0xF0010, 0xF8000, table}), L"");
}

TEST(Smbios, TakesOnlyAnEntryPointAndATableThatAreWhole) {
  EXPECT_EQ(UuidIn({0xF0010, 0xE0123, kSystem}), kUuid);
  EXPECT_EQ(UuidIn({0xF0010, 0xF8000, kSystem, 1}), L"");
  EXPECT_EQ(UuidIn({0xFFFF0, 0xF8000, kSystem}), L"");
  EXPECT_EQ(UuidIn({0xF0010, 0xFFF00, kSystem + std::string(0x200, 'x')}), L"");
}

}  // namespace
