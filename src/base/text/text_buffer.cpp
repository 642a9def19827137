#include "base/text/text_buffer.h"

namespace {

constexpr size_t kRedirectorPrefixLength = KivBasStringView(L"\\Device\\LanmanRedirector\\").Length();

template <typename Char>
KivBasBasicTextBuffer<Char>& BufferAt(void* owner) {
  return *static_cast<KivBasBasicTextBuffer<Char>*>(owner);
}

template <typename Char>
constexpr KivBasBasicStringBufferOps<Char> kTextBufferOps = {
    .version = kKivBasStringBufferVersion,
    .resize = [](void* owner, size_t count) { return BufferAt<Char>(owner).SetLength(count); },
    .reserve = [](void* owner, size_t count) { return BufferAt<Char>(owner).Reserve(count); },
    .swap = nullptr,
    .text = [](void* owner) { return BufferAt<Char>(owner).View(); },
};

}  // namespace

template <typename Char>
KivBasBasicTextBuffer<Char>::KivBasBasicTextBuffer(Char* array, size_t capacity, Storage storage)
    : capacity_(capacity), data_(array), storage_(storage) {
  if (capacity != 0) array[0] = 0;
}

template <typename Char>
KivBasBasicStringBuffer<Char> KivBasBasicTextBuffer<Char>::AsStringBuffer() {
  return {kTextBufferOps<Char>, this};
}

template <typename Char>
KivBasResult KivBasBasicTextBuffer<Char>::Reserve(size_t count) {
  if (count < capacity_) return BAS_OK;
  if (storage_ == Storage::kFixed) return BAS_E_BUFFER_TOO_SMALL;

  auto* const block = static_cast<Char*>(KivBasAllocate(KivBasSaturatingAdd(count, 1), sizeof(Char)));
  if (!block) return BAS_E_OUTOFMEMORY;
  KivBasCopyElements(block, CStr(), length_ + 1);
  block[count] = 0;
  FreeBlock();
  data_ = block;
  capacity_ = count + 1;
  storage_ = Storage::kOwned;
  return BAS_OK;
}

template <typename Char>
KivBasResult KivBasBasicTextBuffer<Char>::SetLength(size_t length) {
  if (length == kKivBasToEnd) {
    length = Text(data_, capacity_).FindChar(0);
    if (length == kKivBasNotFound) return BAS_E_INVALID_DATA;
  } else if (length >= capacity_) {
    // One place to spare, for the separator that callers often add.
    KIV_TRY(Reserve(length + 1));
  }
  length_ = length;
  data_[length] = 0;
  return BAS_OK;
}

template <typename Char>
void KivBasBasicTextBuffer<Char>::Erase(size_t index, size_t count) {
  count = View().Mid(index, count).Length();
  if (count == 0) return;
  length_ -= count;
  KivBasCopyElements(data_ + index, data_ + index + count, length_ - index + 1);
}

template <typename Char>
void KivBasBasicTextBuffer<Char>::EraseAfterRedirectorPrefix(size_t count) {
  Erase(kRedirectorPrefixLength, count);
}

template <typename Char>
KivBasResult KivBasBasicTextBuffer<Char>::Assign(Text text) {
  if (text.Data() || storage_ != Storage::kOwned) return Concat(text);
  KivBasBasicTextBuffer().Swap(*this);
  return BAS_OK;
}

template <typename Char>
void KivBasBasicTextBuffer<Char>::Swap(KivBasBasicTextBuffer& other) {
  std::swap(length_, other.length_);
  std::swap(capacity_, other.capacity_);
  std::swap(data_, other.data_);
  std::swap(storage_, other.storage_);
}

template class KivBasBasicTextBuffer<wchar_t>;
template class KivBasBasicTextBuffer<char>;

KivBasResult KivBasTextBufferAssign(KivBasStringView text, KivBasTextBuffer& out, size_t* needed) {
  if (needed && text.Length() >= out.Capacity()) *needed = text.Length() + 1;
  return out.CopyText(text);
}

KivBasResult KivBasTextBufferAssignRange(KivBasStringView text, size_t start, size_t count, KivBasTextBuffer& out,
                                         size_t* needed) {
  if (KivBasSaturatingAdd(start, count) > text.Length()) return BAS_E_INVALIDARG;
  return KivBasTextBufferAssign(text.Mid(start, count), out, needed);
}
