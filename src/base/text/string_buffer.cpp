#include "base/text/string_buffer.h"

#include "base/text/string.h"
#include "base/text/text_parts.h"

template <typename Char>
KivBasResult KivBasBasicStringBuffer<Char>::MoveFrom(KivBasBasicStringBuffer source) const {
  if (!ops_->swap || ops_ != source.ops_) return Assign(source.View());
  ops_->swap(owner_, source.owner_);
  return BAS_OK;
}

template <typename Char>
KivBasResult KivBasBasicStringBuffer<Char>::WriteParts(size_t index, const Text* parts, size_t count) const {
  const KivBasTextParts<Char> text(parts, count);
  const size_t length = KivBasSaturatingAdd(index, text.Length());
  if (length == kKivBasToEnd) return BAS_E_OUTOFMEMORY;

  if (text.AnyLiesIn(View())) {
    if (count == 1 && index == 0) {
      text.CopyTo(Data());
      return Resize(length);
    }
    KivBasBasicString<Char> copy;
    KIV_TRY(copy.SetLength(text.Length()));
    text.CopyTo(copy.Data());
    const Text whole = copy;
    return WriteParts(index, &whole, 1);
  }
  KIV_TRY(Resize(length));
  text.CopyTo(Data() + index);
  return BAS_OK;
}

template class KivBasBasicStringBuffer<wchar_t>;
template class KivBasBasicStringBuffer<char>;
