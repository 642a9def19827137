#include "base/text/bounded_text.h"

namespace {

template <typename Char>
KivBasResult CopyTerminated(Char* destination, size_t capacity, KivBasBasicStringView<Char> text) {
  if (capacity == 0) return BAS_E_INVALIDARG;
  if (text.Length() >= capacity) {
    destination[0] = 0;
    return BAS_E_BUFFER_TOO_SMALL;
  }
  KivBasCopyElements(destination, text.Data(), text.Length());
  destination[text.Length()] = 0;
  return BAS_OK;
}

}  // namespace

KivBasResult KivBasTextCopy(wchar_t* destination, size_t capacity, KivBasStringView text) {
  return CopyTerminated(destination, capacity, text);
}

KivBasResult KivBasTextCopyA(char* destination, size_t capacity, KivBasStringViewA text) {
  return CopyTerminated(destination, capacity, text);
}

KivBasResult KivBasTextCopyRange(wchar_t* destination, size_t capacity, KivBasStringView text, size_t start,
                                 size_t count) {
  if (KivBasSaturatingAdd(start, count) > text.Length()) return BAS_E_INVALIDARG;
  return KivBasTextCopy(destination, capacity, text.Mid(start, count));
}

KivBasResult KivBasTextAppend(wchar_t* destination, size_t capacity, KivBasStringView text, size_t* length) {
  if (capacity == 0) return BAS_E_INVALIDARG;
  const size_t end = length ? *length : KivBasStringView(destination, capacity).FindChar(0);
  if (end >= capacity) return BAS_E_NOT_TERMINATED;
  if (text.Length() >= capacity - end) return BAS_E_BUFFER_TOO_SMALL;
  if (length) *length = end + text.Length();
  return KivBasTextCopy(destination + end, capacity - end, text);
}

wchar_t* BasCopyCharsChecked(const wchar_t* first, const wchar_t* last, wchar_t* destination) {
  KivBasCopyElements(destination, first, last - first);
  return destination + (last - first);
}

KivBasResult BasTextCopyWithCount(wchar_t* destination, size_t capacity, KivBasStringView text, size_t* out_count) {
  const bool fits = text.Length() < capacity;
  if (out_count) *out_count = fits ? text.Length() : text.Length() + 1;
  return fits ? KivBasTextCopy(destination, capacity, text) : BAS_E_BUFFER_TOO_SMALL;
}
