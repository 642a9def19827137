#include "ui/resources/localizing_filter.h"

#include "base/streams/text_file.h"
#include "base/text/text_compare.h"
#include "ui/lng/results.h"
#include "ui/resources/mime_type.h"

namespace {

// The text begins with the token.
size_t TokenLength(KivBasStringView text) {
  const size_t bracket = text.FindChar(L')');
  if (bracket == kKivBasNotFound) return text.Length();
  size_t bar = bracket + 1;
  if (!text.Mid(bar).StartsWith(L"|")) return bar;
  constexpr KivBasStringView kParameterStart = L"|%";
  while (text.Mid(bar).StartsWith(kParameterStart)) {
    const size_t next = text.FindChar(L'|', bar + 1);
    if (next == kKivBasNotFound) return bar + kParameterStart.Length();
    bar = next;
  }
  return bar + 1;
}

// Passes the writes on as long as they come to no more than the limit in all.
class BoundedWriter final : public KivBasStream {
 public:
  BoundedWriter(KivBasStream& out, uint64_t limit) : out_(out), room_(limit) {}

  bool IsOpen() const override { return out_.IsOpen(); }
  bool IsAsync() const override { return false; }
  bool CanWrite() const override { return true; }

  KivBasResult Read(void*, uint32_t, uint32_t* = nullptr, KivBasStreamOperation* = nullptr) override {
    return BAS_E_NOT_SUPPORTED;
  }
  KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr,
                     KivBasStreamOperation* operation = nullptr) override {
    if (operation) return BAS_E_NOT_SUPPORTED;
    if (size > room_) return BAS_E_STREAM_TOO_LARGE;
    room_ -= size;
    return out_.Write(data, size, done);
  }

 private:
  KivBasStream& out_;
  uint64_t room_;
};

}  // namespace

bool KivUiLocalizingFilter::IsText(KivBasStringView mime_type) {
  return KivBasCompareTextNoCaseAscii(mime_type, kMimeTypeHtml) == 0 ||
         KivBasCompareTextNoCaseAscii(mime_type, kMimeTypeScript) == 0;
}

KivBasResult KivUiLocalizingFilter::Filter(KivBasStream& in, KivBasStream& out, uint64_t limit) {
  KivSetupTextFile reader(in, KivSetupTextEncoding::kUtf8, KivSetupLineBreak::kCrLf);
  BoundedWriter bounded(out, limit);
  KivSetupTextFile writer(bounded, KivSetupTextEncoding::kUtf8, KivSetupLineBreak::kCrLf);
  for (KivBasString line;;) {
    const KivBasResult read = reader.ReadLine(line);
    if (read == BAS_E_END_OF_DATA) return BAS_OK;
    KIV_TRY(read);
    KIV_TRY(Translate(line, limit));
    KIV_TRY(writer.WriteLine(line));
  }
}

// A script may be one very long line, so the result is built beside it and not spliced into it. Each character of it
// comes out as one byte at least, so a line is refused as soon as it would have more characters than the limit allows
// bytes, and a text may grow only into the room that is left. A token that is not known shows as itself.
KivBasResult KivUiLocalizingFilter::Translate(KivBasString& line, uint64_t limit) {
  KivBasString translated;
  KivBasStringView rest = line;
  for (size_t start; (start = rest.Find(kLngNestedTokenStart)) != kKivBasNotFound;) {
    const KivBasStringView token = rest.Mid(start, TokenLength(rest.Mid(start)));
    const uint64_t used = uint64_t{translated.Length()} + start;
    if (used > limit) return BAS_E_STREAM_TOO_LARGE;
    KivBasString text;
    KivBasStringSink sink(text);
    const KivBasResult result =
        module_->Translate(token, sink, static_cast<size_t>(std::min<uint64_t>(limit - used, SIZE_MAX)));
    if (result == LNG_E_TEXT_TOO_LONG) return BAS_E_STREAM_TOO_LARGE;
    KIV_TRY(translated.Append(rest.Left(start), text));
    if (translated.Length() > limit) return BAS_E_STREAM_TOO_LARGE;
    rest = rest.Mid(start + token.Length());
  }
  KIV_TRY(translated.Append(rest));
  line.Swap(translated);
  return BAS_OK;
}
