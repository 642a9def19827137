#include "formats/packages/ctf_reader.h"

#include "base/encoding/base64.h"
#include "base/format/number_parser.h"
#include "base/hash/crc32.h"
#include "base/paths/path_checks.h"
#include "formats/packages/record_reader.h"
#include "settings.h"
#include "system/files/file_stream.h"

namespace {

constexpr KivBasStringViewA kMagicLine = "KIVCTF;b\n";
constexpr KivBasStringViewA kBetweenRecords = "\t\n\r ";
constexpr KivBasStringView kTextTypes = L"mau";
constexpr wchar_t kPackageListType = L'b';
constexpr uint32_t kHexadecimal = 16;

// A record begins with a line of its type, its length and its CRC-32.
constexpr size_t kLengthAt = 1;
constexpr size_t kLengthWidth = 4;
constexpr size_t kCrcAt = kLengthAt + kLengthWidth;
constexpr size_t kCrcWidth = 8;
constexpr size_t kShortestHeader = kCrcAt + kCrcWidth;

KivBasResult ReadWholeFile(KivBasStringView path, KivBasByteVector& data) {
  KivBasSerializableFileStream file;
  KIV_TRY(file.OpenForReading(path));
  uint64_t size = 0;
  KIV_TRY(file.GetSize(size));
  if (size < kMagicLine.Length()) return BAS_E_INVALID_DATA;
  if (size > UINT32_MAX) return BAS_E_ABORTED;
  KIV_TRY(data.Resize(size));
  uint32_t done = 0;
  KIV_TRY(file.Read(data.Data(), data.Size(), &done));
  return done == size ? BAS_OK : BAS_E_ABORTED;
}

KivBasResult ReadHeaderLine(KivBasByteReader& reader, KivBasString& header) {
  const KivBasStringViewA rest = reader.Rest().AsText();
  const size_t length = rest.FindChar('\n');
  if (length == kKivBasNotFound) return BAS_E_INVALID_DATA;
  KIV_TRY(header.AssignAnsi(rest.Left(length)));
  if (header.Length() < kShortestHeader) return BAS_E_INVALID_DATA;
  return reader.Skip(length + 1);
}

KivBasResult ReadPayload(KivBasByteReader& reader, KivBasStringView header, KivBasByteView& payload) {
  uint32_t length = 0;
  uint32_t crc = 0;
  if (Failed(KivBasParseUInt32(header.Mid(kLengthAt, kLengthWidth), length, kHexadecimal)) ||
      Failed(KivBasParseUInt32(header.Mid(kCrcAt, kCrcWidth), crc, kHexadecimal)))
    return BAS_E_INVALID_DATA;
  KIV_TRY(reader.ReadBytes(length, payload));
  return BasCrc32Of(payload) == crc ? BAS_OK : BAS_E_INVALID_DATA;
}

// Whatever is wrong with a list of records, but for a lack of memory.
KivBasResult AsDamaged(KivBasResult result) {
  return Succeeded(result) || result == BAS_E_OUTOFMEMORY ? result : BAS_E_INVALID_DATA;
}

}  // namespace

void KivCtfReader::Clear() {
  for (KivBasString& text : texts_) text.Clear();
  entries_.Clear();
  newest_.Clear();
}

KivBasResult KivCtfReader::LoadFiles(const KivBasStringVector& paths) {
  for (const KivBasString& path : paths) KIV_TRY(LoadFile(path));
  return BAS_OK;
}

// A page that a server or a portal sent in place of the file fails here, and the log names the file.
KivBasResult KivCtfReader::ReadAll(KivBasStringView path, KivCtfPurpose purpose) {
  KivBasByteVector data;
  KivBasResult result = ReadWholeFile(path, data);
  if (Succeeded(result)) result = Parse(data, purpose);
  if (Failed(result)) KIV_TRACE_ERROR(logger_, result, path, data.Size());
  return result;
}

KivBasResult KivCtfReader::Parse(KivBasByteView data, KivCtfPurpose purpose) {
  KIV_TRACE_DEBUG(logger_, data.Size());
  if (!data.AsText().StartsWith(kMagicLine)) return BAS_E_INVALID_DATA;
  KivBasByteReader reader(data.Mid(kMagicLine.Length()));
  for (;;) {
    const KivBasResult result = ReadRecord(reader, purpose);
    if (result == BAS_S_NO_MORE_ITEMS) return BAS_OK;
    KIV_TRY(result);
  }
}

KivBasResult KivCtfReader::ReadRecord(KivBasByteReader& reader, KivCtfPurpose purpose) {
  KIV_TRY(reader.Skip(reader.Remaining() - reader.Rest().AsText().TrimmedLeft(kBetweenRecords).Length()));
  if (reader.AtEnd()) return BAS_S_NO_MORE_ITEMS;

  KivBasString header;
  KivBasByteView payload;
  KivBasResult result = ReadHeaderLine(reader, header);
  if (Succeeded(result)) result = ReadPayload(reader, header, payload);
  if (Succeeded(result) && purpose == KivCtfPurpose::kLoad) result = Keep(header, payload);
  if (Failed(result)) KIV_TRACE_ERROR(logger_, result, header);
  return result;
}

KivBasResult KivCtfReader::Keep(KivBasStringView header, KivBasByteView payload) {
  KivBasString text;
  KIV_TRY(text.AssignAnsi(payload.AsText()));
  const wchar_t type = header.Front();
  if (type == kPackageListType) return DecodeBRecord(text.View().Trimmed());
  if (const size_t index = kTextTypes.FindChar(type); index != kKivBasNotFound)
    return texts_[index].Assign(text.View().Trimmed());
  KIV_TRACE_WARN(logger_, header, L": ", text);
  return BAS_OK;
}

// One line for each package, and then one that holds all their binary records.
KivBasResult KivCtfReader::DecodeBRecord(KivBasStringView payload) {
  KivBasStringVector lines;
  KIV_TRY(KivBasSplitText(payload, L"\n", KivBasSplit::kDropEmpty, lines));
  if (lines.Size() < 2) return BAS_E_INVALID_DATA;
  if (entries_.Size() + lines.Size() - 1 > kSettingControlFileEntryLimit) return BAS_E_STREAM_TOO_LARGE;
  KivBasByteVector compressed;
  KIV_TRY(KivBasBase64Decode(lines.Back(), compressed));
  lines.PopBack();

  KivCompressedRecords records;
  KIV_TRY(records.Open(compressed));
  for (const KivBasString& line : lines) {
    if (const KivBasResult result = AddEntry(line.View().TrimmedRight(L"\r"), records); Failed(result)) {
      KIV_TRACE_ERROR(logger_, result, line);
      return result;
    }
  }
  const KivBasResult finished = records.Finish();
  return finished == BAS_E_TRAILING_DATA ? BAS_OK : AsDamaged(finished);
}

KivBasResult KivCtfReader::AddEntry(KivBasStringView line, KivCompressedRecords& records) {
  KivBasStringVector fields;
  KIV_TRY(KivBasSplitText(line, L" ", KivBasSplit::kDropEmpty, fields));
  int64_t value = 0;
  const wchar_t* stop = nullptr;
  if (fields.Size() != 2 || !KivBasIsSafeRelativeName(fields[0]) ||
      Failed(KivBasParseInt64(fields[1], value, kHexadecimal, &stop)))
    return BAS_E_INVALID_DATA;

  KivBasByteView record;
  KIV_TRY(AsDamaged(records.Next(record)));
  KivBasRefPtr<KivUpdateInfoRecord> entry;
  KIV_TRY(entry.Create());
  KIV_TRY(entry->Parse(logger_, fields[0], value, record));
  KIV_TRY(entries_.PushBack(entry));
  const KivBasResult indexed = IndexNewest(entry);
  if (Failed(indexed)) entries_.PopBack();
  return indexed;
}

// A later entry takes the component's place only with a higher build.
KivBasResult KivCtfReader::IndexNewest(const KivBasRefPtr<KivUpdateInfoRecord>& entry) {
  KivBasRefPtr<KivUpdateInfoRecord>* newest = newest_.FindValue(entry->GetLabel());
  if (!newest) return newest_.Insert(entry->GetLabel(), entry);
  if (entry->GetLabelValue() > (*newest)->GetLabelValue()) *newest = entry;
  return BAS_OK;
}
