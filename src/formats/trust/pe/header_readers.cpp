/*
 * Reads PE structures that the end of the file may cut short, loads the table behind a resource
 * directory, and points a whole set of readers at one stream.
 */
#include "formats/trust/pe/header_readers.h"

#include <algorithm>
#include <cstring>

KivBasResult KivFmwPeReadPadded(KivBasSeekableStream& source, uint64_t offset, void* buffer, uint32_t size,
                                uint32_t least) {
  uint64_t file_size = 0;
  KIV_TRY(source.GetSize(file_size));
  if (offset >= file_size || file_size - offset < least) return BAS_E_END_OF_DATA;
  const auto present = static_cast<uint32_t>(std::min<uint64_t>(size, file_size - offset));
  // With 100 bytes left of a 248-byte record, 148 zeros stand for the rest, provided least is 100
  // or lower.
  std::memset(static_cast<uint8_t*>(buffer) + present, 0, size - present);
  return source.ReadAt(static_cast<int64_t>(offset), buffer, present);
}

KivBasResult KivFmwPeResourceDirectoryReader::LoadTable(uint64_t record_offset) {
  constexpr uint32_t kMostEntries = 511;
  const uint32_t count = record().NumberOfNamedEntries + record().NumberOfIdEntries;
  return ReadTable(record_offset + sizeof(record()), count, kMostEntries, entries_);
}

void KivFmwPeHeaderReaders::Bind(KivBasSeekableStream& stream) {
  source = &stream;
  // Binding also makes a reader forget the offset it loaded, or Load could keep the former
  // stream's record.
  dos.Bind(stream);
  nt32.Bind(stream);
  nt64.Bind(stream);
  resource_directory.Bind(stream);
  resource_data.Bind(stream);
}
