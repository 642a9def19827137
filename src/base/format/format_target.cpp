#include "base/format/format_target.h"

#include <algorithm>

namespace {

KivBasResult WriteToCursor(void* owner, KivBasStringView text) {
  auto& cursor = *static_cast<KivBasTextCursor*>(owner);
  const uint32_t count = std::min<uint32_t>(text.Length(), cursor.end - cursor.cur);
  cursor.cur = std::copy_n(text.Data(), count, cursor.cur);
  return count == text.Length() ? BAS_OK : BAS_E_BUFFER_TOO_SMALL;
}

template <typename Text>
KivBasResult AppendTo(void* owner, KivBasStringView text) {
  return static_cast<Text*>(owner)->Append(text);
}

}  // namespace

KivBasFormatTarget::KivBasFormatTarget(KivBasTextCursor& cursor) : owner_(&cursor), write_(WriteToCursor) {}
KivBasFormatTarget::KivBasFormatTarget(KivBasString& text) : owner_(&text), write_(AppendTo<KivBasString>) {}
KivBasFormatTarget::KivBasFormatTarget(KivBasStringBuffer& buffer)
    : owner_(&buffer), write_(AppendTo<KivBasStringBuffer>) {}

KivBasResult KivBasFormatTarget::Repeat(wchar_t character, uint32_t count) const {
  constexpr uint32_t kRunLength = 64;
  wchar_t run[kRunLength];
  while (count != 0) {
    const uint32_t length = std::min(count, kRunLength);
    std::fill_n(run, length, character);
    KIV_TRY(Write({run, length}));
    count -= length;
  }
  return BAS_OK;
}

KivBasResult KivBasFormatTarget::WriteField(KivBasStringView lead, KivBasStringView body, uint32_t width,
                                            Padding padding) const {
  const uint32_t missing = width - std::min(width, lead.Length() + body.Length());
  if (padding == Padding::kBlanksBefore) KIV_TRY(Repeat(L' ', missing));
  KIV_TRY(Write(lead));
  if (padding == Padding::kZerosBetween) KIV_TRY(Repeat(L'0', missing));
  KIV_TRY(Write(body));
  return padding == Padding::kBlanksAfter ? Repeat(L' ', missing) : BAS_OK;
}
