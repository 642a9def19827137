#pragma once

#include "base/containers/byte_reader.h"
#include "base/object/ref_ptr.h"
#include "log/trace.h"

// One package that a control file offers, for one thread at a time. A control file may list thousands, so it is held
// in two blocks: itself, and its two texts one after the other.
class KivUpdateInfoRecord : public KivBasRefObject {
 public:
  // `record` is the binary record without its length.
  KivBasResult Parse(KivNamedLogger logger, KivBasStringView name, uint64_t value, KivBasByteView record);

  // The package's file name, and the number that stands beside it: its size in bytes, as its publisher wrote it.
  KivBasStringView GetName() const { return {texts_.Data(), name_length_}; }
  uint64_t GetValue() const { return value_; }

  // A FILETIME, or 0 without one.
  uint64_t GetTimestamp() const { return timestamp_; }
  KivBasResult GetTimestampText(KivBasStringBuffer text) const;
  uint32_t GetNumber() const { return number_; }

  // The component and its build.
  KivBasStringView GetLabel() const { return {texts_.Data() + name_length_, label_length_}; }
  uint16_t GetLabelValue() const { return label_value_; }
  // Control files have no place for one.
  KivBasStringView GetExtraText() const { return L""; }

  // Marks for callers.
  void SetFlag2() { flags_ |= kFlag2; }
  bool HasFlag2() const { return flags_ & kFlag2; }
  void SetFlag8() { flags_ |= kFlag8; }
  bool HasFlag8() const { return flags_ & kFlag8; }

 private:
  enum Flag : uint8_t { kFlag2 = 2, kFlag8 = 8 };

  KivBasResult ReadItems(KivNamedLogger logger, KivBasByteReader& reader, uint32_t parts, KivBasStringView name,
                         KivBasString& label);
  KivBasResult KeepTexts(KivBasStringView name, KivBasStringView label);

  KivBasVector<wchar_t> texts_;  // The name, and then the label.
  uint64_t value_ = 0;
  uint64_t timestamp_ = 0;
  uint32_t number_ = 0;
  uint16_t name_length_ = 0;
  uint16_t label_length_ = 0;
  uint16_t label_value_ = 0;
  uint8_t flags_ = 0;
};

using KivUpdateInfoRecords = KivBasRefPtrVector<KivUpdateInfoRecord>;
