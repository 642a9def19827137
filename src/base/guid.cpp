#include "base/guid.h"

#include <algorithm>

#include "base/format/number_parser.h"
#include "base/native/nt_api.h"
#include "base/native/ntdll_time.h"
#include "settings.h"

namespace {

constexpr uint8_t kDashPositions[] = {8, 13, 18, 23};
constexpr uint8_t kBytePositions[] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
// The text's groups and bytes as Parse reads them: the first three groups as numbers, the rest byte by byte.
struct Field {
  uint8_t position;
  uint8_t first_byte;
  uint8_t bytes;
};
constexpr Field kFields[] = {{0, 0, 4},   {9, 4, 2},   {14, 6, 2},  {19, 8, 1},  {21, 9, 1}, {24, 10, 1},
                             {26, 11, 1}, {28, 12, 1}, {30, 13, 1}, {32, 14, 1}, {34, 15, 1}};

// The mask keeps the time and the network address from standing in the text as they are.
static_assert(sizeof kSettingGuidMask == sizeof(KivBasGuid::bytes));

constexpr uint32_t kNodeOffset = 10;
constexpr uint16_t kTimeBasedVersion = 0x1000;
constexpr uint16_t kRfc4122Variant = 0x8000;

void StoreBigEndian(uint32_t value, uint32_t size, uint8_t* out) {
  for (; size != 0; value >>= 8) out[--size] = static_cast<uint8_t>(value);
}

// Up to two digits a byte, ending quietly at the first that is not one; a group may begin with "0x".
uint32_t ReadField(KivBasStringView text, const Field& field) {
  uint32_t position = field.position;
  const uint32_t end = position + field.bytes * 2;
  if (field.bytes > 1 && text[position] == L'0' && (text[position + 1] == L'x' || text[position + 1] == L'X'))
    position += 2;
  uint32_t value = 0;
  for (; position < end; ++position) {
    const uint32_t digit = KivBasDigitValue(text[position]);
    if (digit >= 16) break;
    value = value * 16 + digit;
  }
  return value;
}

// Looked up only when needed: importing it would make every program search its own folder for the library that
// provides it.
KivBasResult FillFromSystemGenerator(KivBasGuid& id) {
  using RtlGenRandom = BOOLEAN NTAPI(void* buffer, ULONG size);
  static const HMODULE advapi32 = LoadLibraryW(L"advapi32.dll");
  if (advapi32 == nullptr) return BAS_E_NOT_AVAILABLE;
  RtlGenRandom* generate;
  BasFindExport(advapi32, "SystemFunction036", generate);
  if (generate == nullptr) return BAS_E_NOT_AVAILABLE;
  return generate(id.bytes, sizeof id.bytes) ? BAS_OK : BAS_E_FAIL;
}

KivBasStringView WriteText(const KivBasGuid& id, wchar_t (&text)[KivBasGuid::kTextLength]) {
  constexpr wchar_t kDigits[] = L"0123456789abcdef";
  for (const uint8_t position : kDashPositions) text[position] = L'-';
  for (uint32_t index = 0; index < sizeof id.bytes; ++index) {
    text[kBytePositions[index]] = kDigits[id.bytes[index] / 16];
    text[kBytePositions[index] + 1] = kDigits[id.bytes[index] % 16];
  }
  return {text, KivBasGuid::kTextLength};
}

}  // namespace

KivBasResult KivBasGuid::Create(KivBasGuid& out) {
  KivBasGuid id;
  uint64_t time = 0;
  ULONG range = 0;
  ULONG sequence = 0;
  KIV_TRY(NtResult(ZwAllocateUuids(&time, &range, &sequence, id.bytes + kNodeOffset)));
  if (time == 0) {
    // The call has succeeded without handing anything out.
    KIV_TRY(FillFromSystemGenerator(id));
  } else {
    StoreBigEndian(static_cast<uint32_t>(time), 4, id.bytes);
    StoreBigEndian(static_cast<uint32_t>(time >> 32), 2, id.bytes + 4);
    StoreBigEndian(((time >> 48) & 0x0FFF) | kTimeBasedVersion, 2, id.bytes + 6);
    StoreBigEndian((sequence & 0x3FFF) | kRfc4122Variant, 2, id.bytes + 8);
  }
  for (uint32_t index = 0; index < sizeof id.bytes; ++index)
    out.bytes[index] = id.bytes[index] ^ kSettingGuidMask[index];
  return BAS_OK;
}

KivBasResult KivBasGuid::Parse(KivBasStringView text, KivBasGuid& out) {
  const auto is_dash = [text](uint8_t position) { return text[position] == L'-'; };
  if (text.Length() != kTextLength || !std::ranges::all_of(kDashPositions, is_dash)) return BAS_E_BAD_FORMAT;
  if (std::ranges::any_of(kFields, is_dash, &Field::position)) return BAS_E_INVALIDARG;

  KivBasGuid id;
  for (const Field& field : kFields) {
    StoreBigEndian(ReadField(text, field), field.bytes, id.bytes + field.first_byte);
  }
  out = id;
  return BAS_OK;
}

KivBasResult KivBasGuid::ToString(KivBasStringBuffer out) const {
  wchar_t text[kTextLength];
  return out.Assign(WriteText(*this, text));
}

KivBasResult KivBasGuid::AppendToString(KivBasStringBuffer out) const {
  wchar_t text[kTextLength];
  return out.Append(WriteText(*this, text));
}
