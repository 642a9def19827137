#pragma once

#include "base/containers/tree.h"
#include "base/text/text_compare.h"
#include "formats/packages/record_reader.h"
#include "formats/packages/update_info_record.h"

enum class KivCtfPurpose : bool { kLoad, kVerifyOnly };

// Reads control files (.ctf), which list the packages that the servers offer, for one thread at a time. Each load adds
// to what it holds; a failed one leaves what came before the failure. It holds no more than
// KIV_CONTROL_FILE_ENTRY_LIMIT entries: a record that would add more gives BAS_E_STREAM_TOO_LARGE before any of its
// entries is decoded.
class KivCtfReader : public KivBasRefObject {
 public:
  explicit KivCtfReader(KivNamedLogger logger) : logger_(logger) {}

  void Clear();
  KivBasResult LoadFiles(const KivBasStringVector& paths);
  KivBasResult LoadFile(KivBasStringView path) { return ReadAll(path, KivCtfPurpose::kLoad); }
  KivBasResult LoadData(KivBasByteView data) { return Parse(data, KivCtfPurpose::kLoad); }

  // These check only the framing and the CRCs, and keep nothing.
  bool VerifyFile(KivBasStringView path) { return Succeeded(ReadAll(path, KivCtfPurpose::kVerifyOnly)); }
  bool VerifyData(KivBasByteView data) { return Succeeded(Parse(data, KivCtfPurpose::kVerifyOnly)); }

  KivBasResult GetEntries(KivUpdateInfoRecords& entries) const { return entries.Assign(entries_); }

  // The entry of the component with the highest build, the first of equal ones, or null where none names it. Names of
  // components are alike whatever the case of the letters a to z. An index built as the entries are read answers, so
  // that asking for each of many components costs what their number does.
  const KivBasRefPtr<KivUpdateInfoRecord>* FindNewest(KivBasStringView component) const {
    return newest_.FindValue(component);
  }

  // Traces a failure with the path.
  KivBasResult ReadAll(KivBasStringView path, KivCtfPurpose purpose);
  // Traces a damaged record with its header, and leaves the rest to the caller.
  KivBasResult Parse(KivBasByteView data, KivCtfPurpose purpose);

 private:
  KivBasResult ReadRecord(KivBasByteReader& reader, KivCtfPurpose purpose);
  KivBasResult Keep(KivBasStringView header, KivBasByteView payload);
  KivBasResult DecodeBRecord(KivBasStringView payload);
  KivBasResult AddEntry(KivBasStringView line, KivCompressedRecords& records);
  KivBasResult IndexNewest(const KivBasRefPtr<KivUpdateInfoRecord>& entry);

  KivNamedLogger logger_;
  KivBasString texts_[3];  // Of the last "m", "a" and "u" record.
  KivUpdateInfoRecords entries_;
  // By component; each key lies in its own entry.
  KivBasMap<KivBasStringView, KivBasRefPtr<KivUpdateInfoRecord>, KivBasNoCaseAsciiLess> newest_;
};
