#include "ui/resources/zip_index.h"

#include <algorithm>

namespace {

char Folded(char letter) { return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter; }

int CompareFolded(KivBasStringViewA a, KivBasStringViewA b) {
  for (size_t i = 0; i < a.Length() && i < b.Length(); ++i) {
    const auto x = static_cast<unsigned char>(Folded(a[i])), y = static_cast<unsigned char>(Folded(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.Length() == b.Length() ? 0 : a.Length() < b.Length() ? -1 : 1;
}

}  // namespace

KivBasStringViewA KivUiZipIndex::NameOf(const Entry& entry) const {
  return names_.View().Mid(entry.name_offset, entry.name_size);
}

KivBasResult KivUiZipIndex::Build(KivBasSeekableStream& zip_file, Visitor* visitor) {
  names_.Clear();
  entries_.Clear();
  KivUiZipEntryReader reader;
  if (Failed(reader.OpenArchive(zip_file))) return BAS_E_FILE_NOT_FOUND;
  KivBasStringA name;
  for (KivBasResult moved = BAS_OK; moved != BAS_S_NO_MORE_ITEMS; moved = reader.MoveNext()) {
    KIV_TRY(moved);
    Entry entry{.name_offset = static_cast<uint32_t>(names_.Length())};
    // A longer name could never be asked for.
    if (const KivBasResult named = reader.GetNarrowName(name); named != BAS_E_BUFFER_TOO_SMALL) {
      KIV_TRY(named);
      KIV_TRY(reader.GetPosition(entry.position));
      entry.name_size = static_cast<uint32_t>(name.Length());
      KIV_TRY(names_.Append(name));
      KIV_TRY(entries_.PushBack(entry));
    }
    if (visitor) KIV_TRY(visitor->Visit(reader));
  }
  std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    const int order = CompareFolded(NameOf(a), NameOf(b));
    return order != 0 ? order < 0 : a.position.number < b.position.number;
  });
  return BAS_OK;
}

KivBasResult KivUiZipIndex::Find(KivBasStringView name, KivUiZipPosition& position) const {
  if (name.Contains(L'\0')) return BAS_E_PATH_NOT_FOUND;
  KivBasStringA narrow;
  KIV_TRY(narrow.AssignUtf8FromWide(name));
  const KivBasStringViewA wanted = narrow.View();
  const Entry* found = std::lower_bound(
      entries_.begin(), entries_.end(), wanted,
      [this](const Entry& entry, KivBasStringViewA other) { return CompareFolded(NameOf(entry), other) < 0; });
  if (found == entries_.end() || CompareFolded(NameOf(*found), wanted) != 0) return BAS_E_PATH_NOT_FOUND;
  position = found->position;
  return BAS_OK;
}
