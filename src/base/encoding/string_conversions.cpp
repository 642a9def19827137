// The members of the two strings that fill one from the other kind of text.

#include "base/encoding/code_page.h"
#include "base/text/string.h"

namespace {

KivBasResult AssignNarrowed(KivBasEncoding encoding, KivBasStringView text, KivBasStringA& out) {
  uint32_t size;
  KIV_TRY(BasWideToMbSize(encoding, text, size));
  KIV_TRY(out.SetLength(size));
  return BasWideToMb(encoding, text, out.Data(), size + 1);
}

}  // namespace

KivBasResult KivBasString::AssignMultiByte(KivBasEncoding encoding, KivBasStringViewA text) {
  uint32_t count;
  KIV_TRY(BasMbToWideSize(encoding, text, count));
  KIV_TRY(SetLength(count));
  return BasMbToWide(encoding, text, Data(), count + 1);
}

KivBasResult KivBasString::AssignAnsi(KivBasStringViewA text) { return AssignMultiByte(KivBasEncoding::kAnsi, text); }
KivBasResult KivBasString::AssignUtf8(KivBasStringViewA text) { return AssignMultiByte(KivBasEncoding::kUtf8, text); }

KivBasResult KivBasStringA::AssignFromWide(KivBasStringView text) {
  return AssignNarrowed(KivBasEncoding::kAnsi, text, *this);
}

KivBasResult KivBasStringA::AssignUtf8FromWide(KivBasStringView text) {
  return AssignNarrowed(KivBasEncoding::kUtf8, text, *this);
}
