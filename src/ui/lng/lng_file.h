#pragma once

#include "base/containers/byte_reader.h"
#include "base/containers/tree.h"
#include "log/trace.h"
#include "system/files/file_stream.h"
#include "ui/lng/plural_expr.h"

// A language in the high half, and a section or a file type in the low one.
constexpr uint32_t KivUiLngKey(uint16_t language, uint16_t low) { return uint32_t{language} << 16 | low; }
constexpr uint16_t KivUiLanguageOfKey(uint32_t key) { return key >> 16; }

// One language file: numbered sections, each with a sorted index of the hashes of token names. The translation core
// owns it, and calls it under the module's lock. tools/languages.py writes such files.
class KivUiLngFile {
 public:
  explicit KivUiLngFile(uint32_t system_code_page) : system_code_page_(system_code_page) {}

  // For a new object. The texts themselves are read at the first lookup.
  KivBasResult Load(KivBasStringView path);
  void SetLogger(KivNamedLogger logger) { logger_ = logger; }

  // A text that does not begin with '@' is its own translation.
  KivBasResult Lookup(KivBasStringView token, KivBasString& text, uint16_t section);

  // The file name of the section's resource library; empty without such a section.
  KivBasStringView GetSectionName(uint16_t section) const;
  uint32_t GetKey() const;

  uint32_t code_page() const { return header_.code_page; }
  uint32_t info() const { return header_.info; }
  const KivUiPluralRule& plural_rule() const { return plural_rule_; }

 private:
  struct Block {
    uint32_t size;
    uint32_t offset;
  };

  struct Header {
    uint32_t magic;
    uint32_t header_size;
    uint32_t type;
    uint32_t flags;
    uint32_t code_page;
    uint32_t info;
    uint32_t section_count;
    uint32_t section_name_length;
    uint32_t reserved;
    Block index;
    Block strings;
    uint32_t plural_form_count;
    uint32_t plural_expression_offset;
    uint32_t plural_expression_size;
    uint32_t tables_size;
    uint32_t tables_crc;
    uint32_t header_crc;
  };

  struct Section {
    uint32_t id = 0;
    uint32_t entry_count = 0;
    uint32_t entry_offset = 0;
    KivBasString name;
  };

  KivBasResult ReadHeader();
  KivBasResult ReadTables();
  KivBasResult ReadSections(KivBasByteView stored);
  KivBasResult ReadBlock(Block block, KivBasByteVector& bytes);
  KivBasResult MapBlocks();
  KivBasResult Unscramble(KivBasByteView stored, size_t start, KivBasByteVector& plain) const;
  KivBasResult FindRecord(const Section& section, uint32_t hash, uint32_t& offset) const;
  KivBasResult ReadRecord(uint32_t offset, KivBasString& text) const;

  const uint32_t system_code_page_;
  KivNamedLogger logger_;
  KivBasString path_;
  KivBasFileStream file_;
  Header header_{};
  KivBasMap<uint16_t, Section> sections_;
  KivUiPluralRule plural_rule_;
  KivBasByteVector blocks_;
  KivBasByteView index_;  // Both lie in blocks_.
  KivBasByteView strings_;
  bool loaded_ = false;
  bool mapped_ = false;
};
