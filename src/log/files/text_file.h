#pragma once

#include "base/containers/byte_view.h"
#include "base/native/handle.h"
#include "base/text/string.h"

// An open log file, to which other processes may be appending too. It is UTF-8 unless it began as UTF-16. Its appender
// owns it and serialises its use.
class KivLogTextFile {
 public:
  enum class Sharing { kReadWrite, kAlsoRename };

  KivBasResult Open(KivBasStringView path, Sharing sharing);
  KivBasResult Close() { return handle_.Close(); }

  // Writes the byte-order mark if the file is empty.
  KivBasResult WriteBom();

  // The line and its CR LF land at the end of the file in one piece.
  KivBasResult WriteLine(KivBasStringView text);

  KivBasResult Flush();
  KivBasResult Truncate();
  KivBasResult GetSize(uint64_t& size) const;

 private:
  void DetectEncoding();
  KivBasResult WriteAtEnd(KivBasByteView bytes);

  KivBasHandle handle_;
  bool is_utf16_ = false;
  KivBasString line_;  // These two are kept for their storage.
  KivBasStringA utf8_line_;
};
