#include "base/streams/text_file.h"

namespace {

using Encoding = KivSetupTextEncoding;
using LineBreak = KivSetupLineBreak;

constexpr size_t kChunkSize = 4096;
constexpr size_t kLongestMark = 3;

constexpr struct {
  KivBasStringViewA bytes;
  Encoding encoding;
} kMarks[] = {{"\xFF\xFE", Encoding::kUtf16Le}, {"\xFE\xFF", Encoding::kUtf16Be}, {"\xEF\xBB\xBF", Encoding::kUtf8}};

KivBasStringView TextOf(LineBreak line_break) {
  switch (line_break) {
    case LineBreak::kCrLf:
      return L"\r\n";
    case LineBreak::kLf:
      return L"\n";
    case LineBreak::kCr:
      return L"\r";
    default:
      return {};
  }
}

LineBreak DefaultLineBreak(Encoding encoding) {
  if (encoding == Encoding::kDetect) return LineBreak::kNotSet;
  return encoding == Encoding::kUtf32Le ? LineBreak::kLf : LineBreak::kCrLf;
}

void SwapBytes(KivBasString& text) {
  for (wchar_t& unit : text) unit = __builtin_bswap16(unit);
}

KivBasResult WriteBytes(KivBasStream& stream, KivBasByteView bytes) { return stream.Write(bytes.Data(), bytes.Size()); }

}  // namespace

KivSetupTextFile::KivSetupTextFile(KivBasStream& stream, Encoding encoding, LineBreak line_break)
    : stream_(stream),
      encoding_(encoding),
      line_break_(line_break == LineBreak::kNotSet ? DefaultLineBreak(encoding) : line_break) {}

KivBasResult KivSetupTextFile::ReadLine(KivBasString& line) {
  if (!detection_done_) KIV_TRY(DetectEncoding());
  if (CharSize() == 0) return BAS_E_NOT_AVAILABLE;
  KIV_TRY(CollectLine());
  return ConvertLine(line);
}

KivBasResult KivSetupTextFile::ReadAll(KivBasString& text) {
  KivBasString all;
  KivBasString line;
  for (KivBasResult read = ReadLine(line); read != BAS_E_END_OF_DATA; read = ReadLine(line)) {
    KIV_TRY(read);
    KIV_TRY(all.Append(line, L'\n'));
  }
  text = std::move(all);
  return BAS_OK;
}

KivBasResult KivSetupTextFile::Write(KivBasStringView text) {
  for (size_t end = text.FindChar(L'\n'); end != kKivBasNotFound; end = text.FindChar(L'\n')) {
    KIV_TRY(WriteText(text.Left(end)));
    KIV_TRY(WriteLineBreak());
    text = text.Mid(end + 1);
  }
  return WriteText(text);
}

KivBasResult KivSetupTextFile::WriteLine(KivBasStringView text) {
  KIV_TRY(Write(text));
  return WriteLineBreak();
}

// Reads until `needed` bytes are unread. Having fewer after a success means that the data has ended.
KivBasResult KivSetupTextFile::FillBuffer(size_t needed) {
  while (Unread().Size() < needed) {
    buffer_.EraseRange(0, std::exchange(read_position_, 0));
    const size_t kept = buffer_.Size();
    KIV_TRY(buffer_.Resize(kChunkSize));
    uint32_t count = 0;
    const KivBasResult read = stream_.Read(buffer_.Data() + kept, kChunkSize - kept, &count);
    buffer_.Truncate(Succeeded(read) ? kept + count : kept);
    if (read == BAS_E_END_OF_DATA) break;
    KIV_TRY(read);
    if (count == 0) break;
  }
  return BAS_OK;
}

KivBasResult KivSetupTextFile::DetectEncoding() {
  KIV_TRY(FillBuffer(kLongestMark));
  if (Unread().IsEmpty()) return BAS_E_END_OF_DATA;

  Encoding detected = Encoding::kAnsi;
  for (const auto& mark : kMarks) {
    if (!Unread().StartsWith(KivBasBytesOf(mark.bytes))) continue;
    detected = mark.encoding;
    read_position_ += mark.bytes.Length();
    break;
  }
  if (encoding_ == Encoding::kDetect) encoding_ = detected;
  detection_done_ = true;
  return BAS_OK;
}

size_t KivSetupTextFile::CharSize() const {
  switch (encoding_) {
    case Encoding::kAnsi:
    case Encoding::kUtf8:
      return sizeof(char);
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      return sizeof(char16_t);
    case Encoding::kUtf32Le:
      return sizeof(char32_t);
    default:
      return 0;
  }
}

bool KivSetupTextFile::IsCharAt(size_t position, char character) const {
  const KivBasByteView unit = KivBasByteView(buffer_).Mid(position, CharSize());
  if (unit.Size() < CharSize()) return false;
  const size_t low_byte = encoding_ == Encoding::kUtf16Be ? 1 : 0;
  for (size_t i = 0; i < unit.Size(); ++i) {
    if (unit[i] != (i == low_byte ? character : 0)) return false;
  }
  return true;
}

LineBreak KivSetupTextFile::LineBreakAt(size_t position) const {
  if (IsCharAt(position, '\r')) return IsCharAt(position + CharSize(), '\n') ? LineBreak::kCrLf : LineBreak::kCr;
  return IsCharAt(position, '\n') ? LineBreak::kLf : LineBreak::kNotSet;
}

// Bytes at the end of the data that make no whole unit are no text.
KivBasResult KivSetupTextFile::CollectLine() {
  const size_t unit = CharSize();
  line_bytes_.Clear();
  for (;;) {
    KIV_TRY(FillBuffer(2 * unit));
    if (Unread().Size() < unit) return line_bytes_.IsEmpty() ? BAS_E_END_OF_DATA : BAS_OK;

    // Unless it is the very last, a unit is judged only together with the next, so that a CR LF is always seen whole.
    const size_t lookahead = Unread().Size() < 2 * unit ? unit : 2 * unit;
    size_t end = read_position_;
    LineBreak found = LineBreak::kNotSet;
    for (; end + lookahead <= buffer_.Size(); end += unit) {
      found = LineBreakAt(end);
      if (found != LineBreak::kNotSet) break;
    }
    KIV_TRY(line_bytes_.Append(Unread().Left(end - read_position_)));
    read_position_ = end + TextOf(found).Length() * unit;
    if (found == LineBreak::kNotSet) continue;

    if (line_break_ == LineBreak::kNotSet) line_break_ = found;
    return BAS_OK;
  }
}

KivBasResult KivSetupTextFile::ConvertLine(KivBasString& line) const {
  const KivBasByteView bytes(line_bytes_);
  switch (encoding_) {
    case Encoding::kAnsi:
      return line.AssignAnsi(bytes.AsText());
    case Encoding::kUtf8:
      return line.AssignUtf8(bytes.AsText());
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      KIV_TRY(line.Assign(reinterpret_cast<const wchar_t*>(bytes.Data()), bytes.Size() / sizeof(wchar_t)));
      if (encoding_ == Encoding::kUtf16Be) SwapBytes(line);
      return BAS_OK;
    default:
      return BAS_E_NOT_AVAILABLE;
  }
}

KivBasResult KivSetupTextFile::WriteText(KivBasStringView text) {
  if (text.IsEmpty()) return BAS_OK;
  switch (encoding_) {
    case Encoding::kAnsi:
    case Encoding::kUtf8: {
      KivBasStringA narrow;
      KIV_TRY(encoding_ == Encoding::kAnsi ? narrow.AssignFromWide(text) : narrow.AssignUtf8FromWide(text));
      return WriteBytes(stream_, KivBasBytesOf(narrow.View()));
    }
    case Encoding::kUtf16Le:
      return WriteBytes(stream_, KivBasBytesOf(text));
    case Encoding::kUtf16Be: {
      KivBasString swapped;
      KIV_TRY(swapped.Assign(text));
      SwapBytes(swapped);
      return WriteBytes(stream_, KivBasBytesOf(swapped.View()));
    }
    default:
      return BAS_E_NOT_AVAILABLE;
  }
}

KivBasResult KivSetupTextFile::WriteLineBreak() {
  const KivBasStringView text = TextOf(line_break_);
  return text.IsEmpty() ? BAS_E_NOT_AVAILABLE : WriteText(text);
}
