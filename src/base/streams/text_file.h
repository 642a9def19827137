#pragma once

#include "base/containers/byte_view.h"
#include "base/streams/stream.h"
#include "base/text/string.h"

// Lines of kUtf32Le can be found, but neither read nor written: that gives BAS_E_NOT_AVAILABLE.
enum class KivSetupTextEncoding : int32_t { kDetect, kAnsi, kUtf16Le, kUtf16Be, kUtf8, kUtf32Le };
enum class KivSetupLineBreak : int32_t { kNotSet, kCrLf, kLf, kCr };

// Reads and writes lines of text on a stream, which must outlive it. For one thread at a time. The reader reads ahead.
//
// A byte-order mark at the start is skipped, and decides the encoding unless one was given; without a mark it is ANSI.
// The writer never writes one.
class KivSetupTextFile {
 public:
  explicit KivSetupTextFile(KivBasStream& stream, KivSetupTextEncoding encoding = KivSetupTextEncoding::kDetect,
                            KivSetupLineBreak line_break = KivSetupLineBreak::kNotSet);

  // The next line without its break, which may be CR LF, LF or CR. BAS_E_END_OF_DATA when no text is left.
  KivBasResult ReadLine(KivBasString& line);
  // All remaining lines, each followed by one LF.
  KivBasResult ReadAll(KivBasString& text);

  // Every LF in the text is written as the file's line break.
  KivBasResult Write(KivBasStringView text);
  KivBasResult WriteLine(KivBasStringView text);

  KivSetupTextEncoding encoding() const { return encoding_; }
  // If it was not set, it becomes the first one that the reader meets.
  KivSetupLineBreak line_break() const { return line_break_; }

 private:
  KivBasByteView Unread() const { return KivBasByteView(buffer_).Mid(read_position_); }
  KivBasResult FillBuffer(size_t needed);
  KivBasResult DetectEncoding();
  size_t CharSize() const;
  bool IsCharAt(size_t position, char character) const;
  KivSetupLineBreak LineBreakAt(size_t position) const;
  KivBasResult CollectLine();
  KivBasResult ConvertLine(KivBasString& line) const;

  KivBasResult WriteText(KivBasStringView text);
  KivBasResult WriteLineBreak();

  KivBasStream& stream_;
  KivSetupTextEncoding encoding_;
  KivSetupLineBreak line_break_;
  KivBasByteVector buffer_;
  size_t read_position_ = 0;
  KivBasByteVector line_bytes_;
  bool detection_done_ = false;
};
