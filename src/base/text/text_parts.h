#pragma once

#include "base/text/string_view.h"

// The arguments of a variadic Append or Concat, as the owners of text see them.
template <typename Char>
class KivBasTextParts {
 public:
  using Text = KivBasBasicStringView<Char>;

  KivBasTextParts(const Text* parts, size_t count) : parts_(parts), count_(count) {}

  // Saturates, so that an overflow fails the allocation.
  size_t Length() const {
    size_t length = 0;
    for (size_t i = 0; i < count_; ++i) length = KivBasSaturatingAdd(length, parts_[i].Length());
    return length;
  }

  bool AnyLiesIn(Text text) const {
    const auto first = reinterpret_cast<uintptr_t>(text.Data());
    for (size_t i = 0; i < count_; ++i) {
      const uintptr_t offset = reinterpret_cast<uintptr_t>(parts_[i].Data()) - first;
      if (!parts_[i].IsEmpty() && offset < text.Length() * sizeof(Char)) return true;
    }
    return false;
  }

  void CopyTo(Char* destination) const {
    for (size_t i = 0; i < count_; ++i) {
      KivBasCopyElements(destination, parts_[i].Data(), parts_[i].Length());
      destination += parts_[i].Length();
    }
  }

 private:
  const Text* parts_;
  size_t count_;
};
