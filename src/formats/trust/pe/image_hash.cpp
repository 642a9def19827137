/*
 * Hashes the file in a single KivFmwRangedDigest run around three gaps that the headers locate,
 * then adds the padding.
 */
#include "formats/trust/pe/image_hash.h"

#include "formats/trust/pe/image.h"
#include "formats/trust/ranged_digest.h"

KivBasResult KivFmwPeImageHash(KivBasSeekableStream& source, KivFmwDigest& digest, uint64_t window_size) {
  uint64_t size = 0;
  KIV_TRY(source.GetSize(size));
  KivFmwPeImage image(source);
  bool is_pe = false;
  KIV_TRY(image.Load(is_pe));
  if (!is_pe) return FMW_W_UNSUPPORTED_FILE;

  const IMAGE_DATA_DIRECTORY& table = image.header().DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
  KivFmwMappedView view(source);
  KivFmwRangedDigest ranges(view, window_size);
  KIV_TRY(ranges.Exclude(image.CheckSumOffset(), sizeof(image.header().CheckSum)));
  KIV_TRY(ranges.Exclude(image.DataDirectoryOffset(IMAGE_DIRECTORY_ENTRY_SECURITY), sizeof(table)));
  // For this directory entry, VirtualAddress is a file offset and needs no translation. An empty
  // table excludes nothing.
  KIV_TRY(ranges.Exclude(table.VirtualAddress, table.Size));
  KIV_TRY(ranges.Run(size, digest));

  static constexpr uint8_t kPadding[8] = {};
  // A file of 13 bytes leaves 5, so the last 3 of the 8 zeros are added.
  const size_t rest = size % sizeof(kPadding);
  return rest == 0 ? BAS_OK : digest.Update(KivBasByteView(kPadding).Mid(rest));
}
