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
  value_ = value;
  timestamp_ = flags_ = label_value_ = 0;
  KivBasString label;

  KivBasByteReader reader(record);
  uint32_t parts = 0;
  KIV_TRY(reader.Read(parts, number_));
  if (!(parts & kNumber)) number_ = 0;
  if (parts & kItems) KIV_TRY(ReadItems(logger, reader, parts, name, label));
  if (parts & kFirstWord) KIV_TRY(reader.Skip(sizeof(uint16_t)));
  if (parts & kSecondWord) KIV_TRY(reader.Skip(sizeof(uint16_t)));
  if (parts & kFirstByte) KIV_TRY(reader.Skip(sizeof(uint8_t)));
  if (parts & kTimestamp) KIV_TRY(reader.Read(timestamp_));
  if (parts & kSecondByte) KIV_TRY(reader.Skip(sizeof(uint8_t)));
  uint8_t row_count = 0;
  if (parts & kRows) KIV_TRY(reader.Read(row_count));
  KIV_TRY(reader.Skip(row_count * kRowSize));
  return KeepTexts(name, label);
}

// The last item is the one that counts.
KivBasResult KivUpdateInfoRecord::ReadItems(KivNamedLogger logger, KivBasByteReader& reader, uint32_t parts,
                                            KivBasStringView name, KivBasString& label) {
  uint16_t count = 0;
  KIV_TRY(reader.Read(count));
  if (count > 1) KIV_TRACE_WARN(logger, name, count);
  for (; count != 0; --count) {
    KIV_TRY(KivReadCountedText<uint8_t>(reader, label));
    KIV_TRY(reader.Read(label_value_));
    if (parts & kItemsHaveSecondValue) KIV_TRY(reader.Skip(sizeof(uint16_t)));
  }
  return BAS_OK;
}

KivBasResult KivUpdateInfoRecord::KeepTexts(KivBasStringView name, KivBasStringView label) {
  if (name.Length() > UINT16_MAX || label.Length() > UINT16_MAX) return BAS_E_INVALID_DATA;
  KivBasVector<wchar_t> texts;
  KIV_TRY(texts.Reserve(name.Length() + label.Length()));
  KIV_TRY(texts.Append(name));
  KIV_TRY(texts.Append(label));
  texts_ = std::move(texts);
  name_length_ = static_cast<uint16_t>(name.Length());
  label_length_ = static_cast<uint16_t>(label.Length());
  return BAS_OK;
}

KivBasResult KivUpdateInfoRecord::GetTimestampText(KivBasStringBuffer text) const {
  if (timestamp_ == KivBasDateTime::kNeverFileTime) return text.Resize(0);
  KivBasDateTime time;
  KIV_TRY(time.FromFileTime(timestamp_));
  return time.FormatWithPattern(L"%y%m%d%H%M", text);
}
