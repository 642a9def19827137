#include "formats/packages/update_info_record.h"

#include "base/time/date_time.h"
#include "formats/packages/record_reader.h"

namespace {

// The optional parts of a record. Those without a meaning here are named for their size.
enum Part : uint32_t {
  kItems = 0x2,
  kItemsHaveSecondValue = 0xC,
  kFirstWord = 0x20,
  kSecondWord = 0x40,
  kFirstByte = 0x80,
  kNumber = 0x100,
  kTimestamp = 0x400,
  kSecondByte = 0x800,
  kRows = 0x1000,
};

constexpr uint32_t kRowSize = 13;

}  // namespace

KivBasResult KivUpdateInfoRecord::Parse(KivNamedLogger logger, KivBasStringView name, uint64_t value,
                                        KivBasByteView record) {
  KIV_TRY(name_.Assign(name));
  value_ = value;
  timestamp_ = flags_ = label_value_ = 0;
  label_.Clear();

  KivBasByteReader reader(record);
  uint32_t parts = 0;
  KIV_TRY(reader.Read(parts, number_));
  if (!(parts & kNumber)) number_ = 0;
  if (parts & kItems) KIV_TRY(ReadItems(logger, reader, parts));
  if (parts & kFirstWord) KIV_TRY(reader.Skip(sizeof(uint16_t)));
  if (parts & kSecondWord) KIV_TRY(reader.Skip(sizeof(uint16_t)));
  if (parts & kFirstByte) KIV_TRY(reader.Skip(sizeof(uint8_t)));
  if (parts & kTimestamp) KIV_TRY(reader.Read(timestamp_));
  if (parts & kSecondByte) KIV_TRY(reader.Skip(sizeof(uint8_t)));
  uint8_t row_count = 0;
  if (parts & kRows) KIV_TRY(reader.Read(row_count));
  return reader.Skip(row_count * kRowSize);
}

// The last item is the one that counts.
KivBasResult KivUpdateInfoRecord::ReadItems(KivNamedLogger logger, KivBasByteReader& reader, uint32_t parts) {
  uint16_t count = 0;
  KIV_TRY(reader.Read(count));
  if (count > 1) KIV_TRACE_WARN(logger, name_, count);
  for (; count != 0; --count) {
    KIV_TRY(KivReadCountedText<uint8_t>(reader, label_));
    KIV_TRY(reader.Read(label_value_));
    if (parts & kItemsHaveSecondValue) KIV_TRY(reader.Skip(sizeof(uint16_t)));
  }
  return BAS_OK;
}

KivBasResult KivUpdateInfoRecord::GetTimestampText(KivBasStringBuffer text) const {
  if (timestamp_ == KivBasDateTime::kNeverFileTime) return text.Resize(0);
  KivBasDateTime time;
  KIV_TRY(time.FromFileTime(timestamp_));
  return time.FormatWithPattern(L"%y%m%d%H%M", text);
}
