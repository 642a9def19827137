#pragma once

#include "base/containers/byte_reader.h"
#include "base/streams/bzip2_stream.h"
#include "base/streams/memory_stream.h"

// What control files and update packages have in common: their lists are binary records inside a bzip2 stream.

// The counted records of a list (a u16 length, then that many bytes) from its bzip2 stream, one at a time, in the
// memory of one record, for one thread at a time. The compressed bytes, or the stream that it reads them from as it
// goes, must outlive it. A list that decodes to more
// than KIV_DECODED_LIST_LIMIT gives BAS_E_INVALID_DATA; other failures are the stream's, such as BAS_E_END_OF_DATA for
// a list that ends before a record and BAS_E_TRUNCATED_DATA for input that ends before the list.
class KivCompressedRecords {
 public:
  KivBasResult Open(KivBasByteView compressed);
  KivBasResult Open(KivBasStream& compressed) { return decoder_.Attach(compressed, KivBasCodecMode::kDecompress); }

  // A list may begin with the count of its records.
  KivBasResult ReadCount(uint16_t& count) { return Decode(&count, sizeof count); }
  // The next record without its length, valid until the next call.
  KivBasResult Next(KivBasByteView& record);

  // Decodes what follows the last record that was taken, to see that the stream is whole. BAS_E_TRAILING_DATA when
  // other bytes follow its end.
  KivBasResult Finish();

 private:
  KivBasResult Decode(void* buffer, uint32_t size, uint32_t* done = nullptr);

  KivBasMemoryStream source_;
  KivBasBzip2Stream decoder_;
  KivBasByteVector record_;
  uint64_t decoded_ = 0;
};

// Reads a length of the given type, and that many bytes.
template <typename Length>
KivBasResult KivReadCountedBytes(KivBasByteReader& reader, KivBasByteView& bytes) {
  Length length = 0;
  KIV_TRY(reader.Read(length));
  return reader.ReadBytes(length, bytes);
}

// The same, as text in the ANSI code page.
template <typename Length>
KivBasResult KivReadCountedText(KivBasByteReader& reader, KivBasString& text) {
  KivBasByteView bytes;
  KIV_TRY(KivReadCountedBytes<Length>(reader, bytes));
  return text.AssignAnsi(bytes.AsText());
}
