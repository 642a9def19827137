#include "base/text/string.h"

#include "base/text/text_parts.h"

namespace {

template <typename Char>
KivBasBasicString<Char>& StringAt(void* owner) {
  return *static_cast<KivBasBasicString<Char>*>(owner);
}

template <typename Char>
constexpr KivBasBasicStringBufferOps<Char> kStringOps = {
    .version = kKivBasStringBufferVersion,
    .resize = [](void* owner, size_t count) { return StringAt<Char>(owner).SetLength(count); },
    .reserve = [](void* owner, size_t count) { return StringAt<Char>(owner).Reserve(KivBasSaturatingAdd(count, 1)); },
    .swap = [](void* owner, void* other) { StringAt<Char>(owner).Swap(StringAt<Char>(other)); },
    .text = [](void* owner) { return StringAt<Char>(owner).View(); },
};

bool Has(KivBasSplit mode, KivBasSplit flag) {
  return (static_cast<uint32_t>(mode) & static_cast<uint32_t>(flag)) != 0;
}

}  // namespace

template <typename Char>
KivBasBasicString<Char>& KivBasBasicString<Char>::operator=(KivBasBasicString&& other) noexcept {
  if (this != &other) {
    FreeBlock();
    TakeFrom(other);
  }
  return *this;
}

template <typename Char>
KivBasBasicStringBuffer<Char> KivBasBasicString<Char>::AsStringBuffer() {
  return {kStringOps<Char>, this};
}

template <typename Char>
KivBasResult KivBasBasicString<Char>::Reserve(size_t capacity, KivBasGrowth growth) {
  if (capacity <= capacity_) return BAS_OK;
  capacity = KivBasGrownCapacity(capacity, sizeof(Char), growth);
  if (!heap_ || !KivBasResizeInPlace(heap_, capacity, sizeof(Char))) {
    auto* block = static_cast<Char*>(KivBasAllocate(capacity, sizeof(Char)));
    if (!block) return BAS_E_OUTOFMEMORY;
    KivBasCopyElements(block, CStr(), length_ + 1);
    FreeBlock();
    heap_ = block;
  }
  capacity_ = capacity;
  return BAS_OK;
}

template <typename Char>
KivBasResult KivBasBasicString<Char>::SetLength(size_t count) {
  if (count == kKivBasToEnd) {
    const Text storage(CStr(), capacity_ - 1);
    count = storage.Left(storage.FindChar(0)).Length();
  }
  KIV_TRY(Reserve(count + 1));
  EndAt(count);
  return BAS_OK;
}

template <typename Char>
void KivBasBasicString<Char>::Truncate(size_t length) {
  if (length < length_) EndAt(length);
}

template <typename Char>
KivBasResult KivBasBasicString<Char>::Assign(Text text) {
  // A part of this string needs no new room, so Reserve leaves it where it is.
  KIV_TRY(Reserve(KivBasSaturatingAdd(text.Length(), 1)));
  KeepOnly(text);
  return BAS_OK;
}

template <typename Char>
KivBasResult KivBasBasicString<Char>::PushBack(Char ch) {
  KIV_TRY(Reserve(length_ + 2, KivBasGrowth::kAmortised));
  Data()[length_] = ch;
  EndAt(length_ + 1);
  return BAS_OK;
}

template <typename Char>
KivBasResult KivBasBasicString<Char>::Replace(size_t index, size_t count, Text text) {
  return Splice(View().Left(index).Length(), Mid(index, count).Length(), &text, 1, KivBasGrowth::kAmortised);
}

template <typename Char>
void KivBasBasicString<Char>::Erase(size_t index, size_t count) {
  (void)Replace(index, count, {});
}

template <typename Char>
KivBasResult KivBasBasicString<Char>::ReplaceAll(Text find, Text replacement) {
  if (find.IsEmpty()) return BAS_E_INVALIDARG;
  if (Find(find) == kKivBasNotFound) return BAS_S_NOT_FOUND;

  KivBasBasicString result;
  Text rest = View();
  for (size_t index = rest.Find(find); index != kKivBasNotFound; index = rest.Find(find)) {
    KIV_TRY(result.Append(rest.Left(index), replacement));
    rest = rest.Mid(index + find.Length());
  }
  KIV_TRY(result.Append(rest));
  *this = std::move(result);
  return BAS_OK;
}

template <typename Char>
void KivBasBasicString<Char>::Swap(KivBasBasicString& other) {
  std::swap(*this, other);
}

template <typename Char>
KivBasResult KivBasBasicString<Char>::Splice(size_t index, size_t removed, const Text* parts, size_t count,
                                             KivBasGrowth growth) {
  const KivBasTextParts<Char> text(parts, count);
  if (text.AnyLiesIn(View())) {
    KivBasBasicString copy;
    KIV_TRY(copy.Splice(0, 0, parts, count, KivBasGrowth::kExact));
    const Text whole = copy;
    return Splice(index, removed, &whole, 1, growth);
  }

  const size_t added = text.Length();
  const size_t kept = length_ - removed;
  KIV_TRY(Reserve(KivBasSaturatingAdd(kept + 1, added), growth));
  Char* const place = Data() + index;
  KivBasCopyElements(place + added, place + removed, kept - index);
  text.CopyTo(place);
  EndAt(kept + added);
  return BAS_OK;
}

template <typename Char>
void KivBasBasicString<Char>::KeepOnly(Text part) {
  KivBasCopyElements(Data(), part.Data(), part.Length());
  EndAt(part.Length());
}

template <typename Char>
void KivBasBasicString<Char>::EndAt(size_t length) {
  length_ = length;
  Data()[length] = 0;
}

template <typename Char>
void KivBasBasicString<Char>::TakeFrom(KivBasBasicString& other) {
  KivBasCopyElements(inline_, other.inline_, kInlineCapacity);
  heap_ = std::exchange(other.heap_, nullptr);
  capacity_ = std::exchange(other.capacity_, kInlineCapacity);
  length_ = other.length_;
  other.EndAt(0);
}

template class KivBasBasicString<wchar_t>;
template class KivBasBasicString<char>;

KivBasResult KivBasString::Split(KivBasStringView separators, KivBasSplit mode, KivBasStringVector& parts) const {
  return KivBasSplitText(View(), separators, mode, parts);
}

KivBasResult KivBasStringPair::Assign(KivBasStringView new_first, KivBasStringView new_second) {
  KivBasString first_copy;
  KIV_TRY(first_copy.Assign(new_first));
  KIV_TRY(second.Assign(new_second));
  first = std::move(first_copy);
  return BAS_OK;
}

KivBasResult KivBasSplitText(KivBasStringView text, KivBasStringView separators, KivBasSplit mode,
                             KivBasStringVector& parts) {
  KivBasStringVector found;
  for (size_t start = 0; start <= text.Length();) {
    KivBasStringView part = text.Mid(start);
    part = part.Left(part.FindFirstOf(separators));
    start += part.Length() + 1;
    if (Has(mode, KivBasSplit::kTrim)) part = part.Trimmed();
    if (!part.IsEmpty() || !Has(mode, KivBasSplit::kDropEmpty)) KIV_TRY(found.PushBack(part));
  }
  parts = std::move(found);
  return BAS_OK;
}

KivBasResult KivBasAppendPair(KivBasStringPairList& list, KivBasStringView name, KivBasStringView value) {
  KivBasStringPair pair;
  KIV_TRY(pair.Assign(name, value));
  return list.PushBack(std::move(pair));
}
