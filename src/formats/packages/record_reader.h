#pragma once

#include "base/containers/byte_reader.h"

// What control files and update packages have in common: their lists are binary records inside a bzip2 stream.

// A list of more than 64 MiB gives BAS_E_INVALID_DATA. With BAS_E_TRAILING_DATA the list is whole all the same.
KivBasResult KivDecompressRecords(KivBasByteView compressed, KivBasByteVector& records);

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
