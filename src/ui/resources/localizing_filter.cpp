#include "ui/resources/localizing_filter.h"

#include "base/streams/text_file.h"
#include "base/text/text_compare.h"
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

}  // namespace

bool KivUiLocalizingFilter::IsText(KivBasStringView mime_type) {
  return KivBasCompareTextNoCaseAscii(mime_type, kMimeTypeHtml) == 0 ||
         KivBasCompareTextNoCaseAscii(mime_type, kMimeTypeScript) == 0;
}

KivBasResult KivUiLocalizingFilter::Filter(KivBasStream& in, KivBasStream& out) {
  KivSetupTextFile reader(in, KivSetupTextEncoding::kUtf8, KivSetupLineBreak::kCrLf);
  KivSetupTextFile writer(out, KivSetupTextEncoding::kUtf8, KivSetupLineBreak::kCrLf);
  for (KivBasString line;;) {
    const KivBasResult read = reader.ReadLine(line);
    if (read == BAS_E_END_OF_DATA) return BAS_OK;
    KIV_TRY(read);
    KIV_TRY(Translate(line));
    KIV_TRY(writer.WriteLine(line));
  }
}

// A script may be one very long line, so the result is built beside it and not spliced into it.
KivBasResult KivUiLocalizingFilter::Translate(KivBasString& line) {
  KivBasString translated;
  KivBasStringView rest = line;
  for (size_t start; (start = rest.Find(kLngNestedTokenStart)) != kKivBasNotFound;) {
    const KivBasStringView token = rest.Mid(start, TokenLength(rest.Mid(start)));
    KivBasString text;
    KivBasStringSink sink(text);
    (void)module_->Translate(token, sink);
    KIV_TRY(translated.Append(rest.Left(start), text));
    rest = rest.Mid(start + token.Length());
  }
  KIV_TRY(translated.Append(rest));
  line.Swap(translated);
  return BAS_OK;
}
