#include "ui/lng/lng_file.h"

#include <algorithm>

#include "base/hash/crc32.h"
#include "settings.h"
#include "ui/lng/accent_folding.h"
#include "ui/lng/results.h"

namespace {

constexpr uint32_t kMagic = 0x01084D4C;
constexpr uint32_t kScrambled = 1;
constexpr uint32_t kSectionFieldsSize = 3 * sizeof(uint32_t);

// A text's length is one byte, or one of these and then a wider number.
constexpr uint8_t kShortLengthFollows = 0xFE;
constexpr uint8_t kLongLengthFollows = 0xFF;
constexpr size_t kLongestPrefix = 1 + sizeof(uint32_t);

struct IndexEntry {
  uint32_t hash;
  uint32_t record_offset;
};

KivBasResult ReadTextLength(KivBasByteReader& prefix, uint32_t& length) {
  uint8_t first = 0;
  KIV_TRY(prefix.Read(first));
  if (first == kLongLengthFollows) return prefix.Read(length);
  uint16_t short_length = first;
  if (first == kShortLengthFollows) KIV_TRY(prefix.Read(short_length));
  length = short_length;
  return BAS_OK;
}

}  // namespace

KivBasResult KivUiLngFile::Load(KivBasStringView path) {
  KIV_TRY(path_.Assign(path));
  KIV_TRY(file_.Open(path, KivBasFileDisposition::kOpenExisting, KivBasFileAccess::kRead,
                     KivBasFileShare::kRead | KivBasFileShare::kDelete));
  KIV_TRY(ReadHeader());
  KIV_TRY(ReadTables());
  plural_rule_.form_count = header_.plural_form_count;
  loaded_ = true;
  return BAS_OK;
}

KivBasResult KivUiLngFile::ReadHeader() {
  if (Failed(file_.ReadAt(0, &header_, offsetof(Header, type)))) return LNG_E_HEADER_READ;
  if (header_.magic != kMagic) return LNG_E_BAD_MAGIC;
  uint64_t file_size = 0;
  if (Failed(file_.GetSize(file_size)) || Failed(file_.ReadAt(0, &header_, sizeof header_))) return LNG_E_HEADER_READ;
  if (file_size > kSettingLanguageFileLimit) return LNG_E_TABLES;
  if (header_.header_size != sizeof header_ ||
      BasCrc32Of(KivBasBytesOfValue(header_).Left(offsetof(Header, header_crc))) != header_.header_crc)
    return LNG_E_CHECKSUM;
  for (const Block block : {Block{header_.tables_size, sizeof header_}, header_.index, header_.strings})
    if (uint64_t{block.offset} + block.size > file_size) return LNG_E_TABLES;
  return BAS_OK;
}

KivBasResult KivUiLngFile::ReadTables() {
  KivBasByteVector tables;
  if (Failed(ReadBlock({header_.tables_size, sizeof header_}, tables))) return LNG_E_TABLES;
  if (BasCrc32Of(tables) != header_.tables_crc) return LNG_E_CHECKSUM;

  const KivBasByteReader reader(tables, LNG_E_HEADER_READ);
  KivBasByteView sections, expression;
  if (header_.section_count > tables.Size() / kSectionFieldsSize) return LNG_E_HEADER_READ;
  KIV_TRY(
      reader.Slice(0, header_.section_count * (uint64_t{kSectionFieldsSize} + header_.section_name_length), sections));
  KIV_TRY(reader.Slice(uint64_t{header_.plural_expression_offset} - sizeof header_, header_.plural_expression_size,
                       expression));

  KivBasByteVector narrow;
  KivBasString text;
  if (Failed(ReadSections(sections)) || Failed(Unscramble(expression, 0, narrow)) ||
      Failed(text.AssignAnsi(KivBasByteView(narrow).AsText())))
    return LNG_E_TABLES;
  return KivUiPluralExpr::Compile(plural_rule_, text);
}

KivBasResult KivUiLngFile::ReadSections(KivBasByteView stored) {
  KivBasByteVector table;
  KIV_TRY(Unscramble(stored, 0, table));
  for (KivBasByteReader reader(table); !reader.AtEnd();) {
    Section section;
    KivBasByteView name;
    KIV_TRY(reader.Read(section.id, section.entry_count, section.entry_offset));
    KIV_TRY(reader.ReadBytes(header_.section_name_length, name));
    if (Failed(section.name.AssignAnsi(name.AsText().Left(name.AsText().FindChar('\0'))))) continue;
    const auto number = static_cast<uint16_t>(section.id);
    KIV_TRY(sections_.Insert(number, std::move(section)));
  }
  return BAS_OK;
}

KivBasResult KivUiLngFile::ReadBlock(Block block, KivBasByteVector& bytes) {
  KIV_TRY(bytes.Resize(block.size));
  return block.size == 0 ? BAS_OK : file_.ReadAt(block.offset, bytes.Data(), block.size);
}

// The blocks are read rather than mapped, so that a read error is a result code and not a fault. They are read as one
// piece of the file, from a multiple of 4 on so that the index stays aligned: whatever the header claims, that costs no
// more memory than the file's size, which the header's check bounded.
KivBasResult KivUiLngFile::MapBlocks() {
  if (header_.index.offset % alignof(IndexEntry) != 0) return BAS_E_INVALID_DATA;
  const uint32_t first =
      std::min(header_.index.offset, header_.strings.offset) / alignof(IndexEntry) * alignof(IndexEntry);
  const uint64_t end = std::max(uint64_t{header_.index.offset} + header_.index.size,
                                uint64_t{header_.strings.offset} + header_.strings.size);
  KIV_TRY(ReadBlock({static_cast<uint32_t>(end - first), first}, blocks_));
  index_ = KivBasByteView(blocks_).Mid(header_.index.offset - first, header_.index.size);
  strings_ = KivBasByteView(blocks_).Mid(header_.strings.offset - first, header_.strings.size);
  mapped_ = true;
  return BAS_OK;
}

// The section table, the plural expression and each string record are scrambled by themselves. `start` is where in such
// a piece the bytes lie.
KivBasResult KivUiLngFile::Unscramble(KivBasByteView stored, size_t start, KivBasByteVector& plain) const {
  KIV_TRY(plain.Assign(stored));
  if (header_.flags & kScrambled)
    for (uint8_t& byte : plain) byte ^= kSettingLanguageScrambleTable[start++ % sizeof kSettingLanguageScrambleTable];
  return BAS_OK;
}

KivBasResult KivUiLngFile::Lookup(KivBasStringView token, KivBasString& text, uint16_t section) {
  if (!loaded_) return LNG_E_FILE_NOT_LOADED;
  if (const KivBasResult result = mapped_ ? BAS_OK : MapBlocks(); Failed(result)) {
    KIV_TRACE_ERROR(logger_, result, path_);
    return result;
  }
  if (!token.StartsWith(L"@")) return text.Assign(token);

  const Section* found = sections_.FindValue(section);
  if (!found) return LNG_E_NOT_FOUND;
  KivBasStringA name;
  KIV_TRY(name.AssignUtf8FromWide(token.Mid(1)));
  uint32_t offset = 0;
  KIV_TRY(FindRecord(*found, BasCrc32Of(KivBasBytesOf(name)), offset));
  KIV_TRY(ReadRecord(offset, text));
  KivUiFoldAccents(header_.code_page, system_code_page_, text);
  return BAS_OK;
}

KivBasResult KivUiLngFile::FindRecord(const Section& section, uint32_t hash, uint32_t& offset) const {
  KivBasByteView bytes;
  KIV_TRY(KivBasByteReader(index_).Slice(uint64_t{section.entry_offset} - header_.index.offset,
                                         uint64_t{section.entry_count} * sizeof(IndexEntry), bytes));
  if (section.entry_offset % alignof(IndexEntry) != 0) return BAS_E_INVALID_DATA;
  const auto* first = reinterpret_cast<const IndexEntry*>(bytes.Data());
  const auto* last = first + section.entry_count;
  const auto* entry = std::partition_point(first, last, [&](const IndexEntry& other) { return other.hash < hash; });
  if (entry == last || entry->hash != hash) return LNG_E_NOT_FOUND;
  offset = entry->record_offset;
  return BAS_OK;
}

KivBasResult KivUiLngFile::ReadRecord(uint32_t offset, KivBasString& text) const {
  const KivBasByteView record = strings_.Mid(offset);
  KivBasByteVector plain;
  KIV_TRY(Unscramble(record.Left(kLongestPrefix), 0, plain));
  KivBasByteReader prefix(plain);
  uint32_t length = 0;
  KIV_TRY(ReadTextLength(prefix, length));

  KivBasByteView stored;
  KIV_TRY(KivBasByteReader(record).Slice(prefix.Position(), length, stored));
  KIV_TRY(Unscramble(stored, prefix.Position(), plain));
  return text.AssignUtf8(KivBasByteView(plain).AsText());
}

KivBasStringView KivUiLngFile::GetSectionName(uint16_t section) const {
  const Section* found = sections_.FindValue(section);
  return found ? found->name.View() : L"";
}

uint32_t KivUiLngFile::GetKey() const {
  if (sections_.IsEmpty()) return 0;
  return KivUiLngKey(KivUiLanguageOfKey(sections_.begin()->value.id), static_cast<uint16_t>(header_.type));
}
