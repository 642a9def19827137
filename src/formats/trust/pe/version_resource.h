#pragma once

#include "base/containers/byte_view.h"
#include "base/streams/seekable_stream.h"
#include "base/text/string.h"

struct KivFmwFileVersion {
  bool operator==(const KivFmwFileVersion&) const = default;

  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t build = 0;
  uint16_t revision = 0;
};

// The version resource of a program or library, read from its file without loading it. A file that has none gives
// BAS_E_NOT_FOUND. One thread at a time uses it.
class KivFmwVersionResource {
 public:
  KivBasResult Open(KivBasStringView path);
  KivBasResult LoadFrom(KivBasSeekableStream& image);

  KivBasResult GetFileVersion(KivFmwFileVersion& version) const;
  // The four numbers in one, the major one highest.
  KivBasResult GetFileVersion64(uint64_t& version) const;

 private:
  KivBasByteVector data_;
};

KivBasResult KivFmwGetFileVersion(KivBasStringView path, KivFmwFileVersion& version);
KivBasResult KivFmwGetFileVersion64(KivBasStringView path, uint64_t& version);

// Finds the value of a block among version data by its keys, such as "VS_VERSION_INFO/VarFileInfo", in any case.
KivBasResult KivFmwFindVersionBlock(KivBasByteView blocks, KivBasStringViewA key_path, KivBasByteView& value);

// A text of the string table in the first language that the version data lists, such as "OriginalFilename".
// BAS_E_NOT_FOUND when there is none.
KivBasResult KivFmwReadVersionText(KivBasByteView data, KivBasStringViewA name, KivBasString& text);
