/*
 * Extracts the version data from the resources of a PE file and searches the tree of blocks in it.
 * LoadFrom has LoadVersionDataEntry walk the resource directory, then copies the data into data_,
 * which the version getters read. Every lookup goes through KivFmwFindVersionBlock, which parses
 * each block with ReadBlock and calls itself once for each further key in the path.
 */
#include "formats/trust/pe/version_resource.h"

#include <algorithm>

#include "base/containers/byte_reader.h"
#include "formats/trust/pe/image.h"
#include "system/files/file_stream.h"

namespace {

constexpr uint32_t kVersionResourceType = 16;
// Type, name and language make three. The limit ends a directory that contains itself.
constexpr int kMostDirectoryLevels = 8;

// An address in the part of a section that has no raw data has no bytes in the file, so it is
// refused.
KivBasResult FindInRawData(const KivFmwPeImage& image, uint32_t rva, uint64_t& offset) {
  bool inside_raw_data = false;
  KIV_TRY(image.RvaToFileOffset(rva, offset, inside_raw_data));
  return inside_raw_data ? BAS_OK : FMW_W_MALFORMED_FILE;
}

// Takes the first name and the first language. The root directory is loaded.
KivBasResult LoadVersionDataEntry(KivFmwPeImage& image) {
  uint64_t base = 0;
  // Offsets inside the resource directory count from its root, so this base is added at each
  // level.
  KIV_TRY(FindInRawData(image, image.header().DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress, base));
  KivFmwPeResourceDirectoryReader& directory = image.readers().resource_directory;
  const auto* entry =
      std::ranges::find_if(directory.entries(), [](const auto& type) { return type.Name == kVersionResourceType; });
  if (entry == directory.entries().end()) return BAS_E_NOT_FOUND;
  if (!entry->DataIsDirectory) return FMW_W_MALFORMED_FILE;

  // In the usual layout two loads are enough, for the names and the languages. Each load refills
  // the same reader, so the entry has to be fetched again afterwards.
  for (int level = 1; entry->DataIsDirectory; ++level) {
    if (level == kMostDirectoryLevels) return FMW_W_MALFORMED_FILE;
    KIV_TRY(directory.Load(base + entry->OffsetToDirectory));
    if (directory.entries().IsEmpty()) return FMW_W_MALFORMED_FILE;
    entry = &directory.entries().Front();
  }
  return image.readers().resource_data.Load(base + entry->OffsetToData);
}

// Rounds up to a multiple of four bytes: 38 gives 40, and 40 stays.
size_t AlignToWord(size_t offset) { return (offset + 3) & ~size_t{3}; }

uint16_t FoldAscii(uint16_t letter) { return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter; }

struct VersionBlock {
  KivBasByteView bytes;
  bool has_wanted_key = true;
  size_t value_offset = 0;
  size_t value_size = 0;
};

KivBasResult ReadBlock(KivBasByteView blocks, KivBasStringViewA wanted_key, VersionBlock& block) {
  constexpr uint16_t kTextValue = 1;
  KivBasByteReader outer(blocks);
  uint16_t length = 0;
  KIV_TRY(outer.Read(length));
  // The length counts its own field, so the slice begins with it and the second reader reads it
  // again. A block too short for its three fields fails there, so a length of 0 cannot keep the
  // caller's loop in place.
  KIV_TRY(outer.Slice(0, length, block.bytes));

  KivBasByteReader reader(block.bytes);
  uint16_t value_length = 0;
  uint16_t type = 0;
  KIV_TRY(reader.Read(length, value_length, type));
  uint16_t letter = 0;
  size_t index = 0;
  // The key is read to its NUL even after a mismatch, because the value's place depends on where
  // it ends. Past the wanted key the comparison is with 0, so "Var" does not match "VarFileInfo".
  do {
    KIV_TRY(reader.Read(letter));
    const uint8_t wanted = index < wanted_key.Length() ? wanted_key[index++] : 0;
    if (FoldAscii(letter) != FoldAscii(wanted)) block.has_wanted_key = false;
  } while (letter != 0);
  // For "VS_VERSION_INFO", 6 bytes of fields and 32 of key end at 38, so the value starts at 40.
  block.value_offset = AlignToWord(reader.Position());
  // A text value gives its length in letters, not bytes: 5 means 10 bytes.
  block.value_size = type == kTextValue ? value_length * sizeof(wchar_t) : value_length;
  return BAS_OK;
}

}  // namespace

KivBasResult KivFmwVersionResource::Open(KivBasStringView path) {
  KivBasFileStream file;
  KIV_TRY(file.OpenForReading(path));
  return LoadFrom(file);
}

KivBasResult KivFmwVersionResource::LoadFrom(KivBasSeekableStream& image) {
  // Cleared first, so a failed load does not leave the data of an earlier file behind.
  data_.Clear();
  KivFmwPeImage headers(image);
  bool has_resources = false;
  KIV_TRY(headers.LoadResourceDirectory(has_resources));
  if (!has_resources) return BAS_E_NOT_FOUND;
  KIV_TRY(LoadVersionDataEntry(headers));

  const IMAGE_RESOURCE_DATA_ENTRY& entry = headers.readers().resource_data.record();
  if (entry.Size == 0) return FMW_W_MALFORMED_FILE;
  uint64_t offset = 0;
  uint64_t file_size = 0;
  // Unlike the offsets in the directory, this one is an address in the image and needs
  // translation.
  KIV_TRY(FindInRawData(headers, entry.OffsetToData, offset));
  KIV_TRY(image.GetSize(file_size));
  // Checked before the buffer is sized, so a false size cannot ask for more memory than the file
  // has bytes.
  if (offset + entry.Size > file_size) return BAS_E_END_OF_DATA;

  KivBasByteVector data;
  KIV_TRY(data.Resize(entry.Size));
  KIV_TRY(image.ReadAt(static_cast<int64_t>(offset), data.Data(), entry.Size));
  data_ = std::move(data);
  return BAS_OK;
}

KivBasResult KivFmwVersionResource::GetFileVersion(KivFmwFileVersion& version) const {
  uint64_t packed = 0;
  KIV_TRY(GetFileVersion64(packed));
  // 0x000A00004A610001 becomes 10.0.19041.1.
  version = {HIWORD(packed >> 32), LOWORD(packed >> 32), HIWORD(packed), LOWORD(packed)};
  return BAS_OK;
}

KivBasResult KivFmwVersionResource::GetFileVersion64(uint64_t& version) const {
  KivBasByteView value;
  KIV_TRY(KivFmwFindVersionBlock(data_, "VS_VERSION_INFO", value));
  VS_FIXEDFILEINFO info{};
  KIV_TRY(KivBasByteReader(value).Read(info));
  if (info.dwSignature != static_cast<DWORD>(VS_FFI_SIGNATURE)) return BAS_E_INVALID_DATA;
  version = uint64_t{info.dwFileVersionMS} << 32 | info.dwFileVersionLS;
  return BAS_OK;
}

KivBasResult KivFmwGetFileVersion(KivBasStringView path, KivFmwFileVersion& version) {
  KivFmwVersionResource resource;
  KIV_TRY(resource.Open(path));
  return resource.GetFileVersion(version);
}

KivBasResult KivFmwGetFileVersion64(KivBasStringView path, uint64_t& version) {
  KivFmwVersionResource resource;
  KIV_TRY(resource.Open(path));
  return resource.GetFileVersion64(version);
}

KivBasResult KivFmwFindVersionBlock(KivBasByteView blocks, KivBasStringViewA key_path, KivBasByteView& value) {
  const size_t slash = key_path.Find("/");
  while (!blocks.IsEmpty()) {
    VersionBlock block;
    KIV_TRY(ReadBlock(blocks, key_path.Left(slash), block));
    // Moves on before the key is checked, so that each way back to the loop starts at the next
    // block.
    blocks = blocks.Mid(AlignToWord(block.bytes.Size()));
    if (!block.has_wanted_key) continue;
    if (slash == kKivBasNotFound) {
      value = block.bytes.Mid(block.value_offset, block.value_size);
      return BAS_OK;
    }
    const size_t children = AlignToWord(block.value_offset + block.value_size);
    // The last block may lack its padding, so the children may start at the rounded end, where
    // there are none.
    if (children > AlignToWord(block.bytes.Size())) return BAS_E_INVALID_DATA;
    const KivBasResult result = KivFmwFindVersionBlock(block.bytes.Mid(children), key_path.Mid(slash + 1), value);
    // Another block with the same key may still hold the rest of the path, but damaged data ends
    // the search.
    if (result != BAS_E_NOT_FOUND) return result;
  }
  return BAS_E_NOT_FOUND;
}

KivBasResult KivFmwReadVersionText(KivBasByteView data, KivBasStringViewA name, KivBasString& text) {
  KivBasByteView translation;
  KIV_TRY(KivFmwFindVersionBlock(data, "VS_VERSION_INFO/VarFileInfo/Translation", translation));
  uint16_t language = 0;
  uint16_t code_page = 0;
  KIV_TRY(KivBasByteReader(translation).Read(language, code_page));
  KivBasString wide_path;
  // Language 0x0409 and code page 0x04B0 give "040904b0". Files that write it in capitals match
  // too, since the search ignores case.
  KIV_TRY(wide_path.Format(L"VS_VERSION_INFO/StringFileInfo/%04x%04x/%hs", language, code_page, name));
  KivBasStringA path;
  KIV_TRY(path.AssignFromWide(wide_path));
  KivBasByteView value;
  KIV_TRY(KivFmwFindVersionBlock(data, path, value));
  // The length of a text counts its NUL, where it has one.
  text.Clear();
  KivBasByteReader reader(value);
  for (wchar_t letter = 0; reader.Remaining() >= sizeof(letter);) {
    KIV_TRY(reader.Read(letter));
    if (letter == L'\0') break;
    KIV_TRY(text.Append(letter));
  }
  return BAS_OK;
}
