#pragma once

#include "base/containers/vector.h"

// A walk over elements, for one thread at a time:
//   for (KivBasResult more = items.Reset(); more == BAS_OK; more = items.MoveNext()) KIV_TRY(items.Next(item));
template <typename T>
class KivBasEnumerator {
 public:
  virtual ~KivBasEnumerator() = default;

  // The current element, without moving on; BAS_E_NO_MORE_ITEMS at the end.
  virtual KivBasResult Next(T& element) = 0;
  // Both answer BAS_S_NO_MORE_ITEMS when they arrive at the end.
  virtual KivBasResult MoveNext() = 0;
  virtual KivBasResult Reset() = 0;
};

// Enumerates the elements that it owns.
template <typename T>
class KivBasEnumeratorVector : public KivBasEnumerator<T> {
 public:
  KivBasEnumeratorVector() = default;
  explicit KivBasEnumeratorVector(KivBasVector<T> elements) : elements_(std::move(elements)) {}

  KivBasResult Next(T& element) override {
    return AtEnd() ? BAS_E_NO_MORE_ITEMS : KivBasAssignValue(element, std::as_const(elements_[cursor_]));
  }
  KivBasResult MoveNext() override { return MoveTo(AtEnd() ? cursor_ : cursor_ + 1); }
  KivBasResult Reset() override { return MoveTo(0); }
  virtual size_t Count() const { return elements_.Size(); }

 protected:
  // Whoever removes elements calls Reset afterwards.
  KivBasVector<T>& elements() { return elements_; }

 private:
  bool AtEnd() const { return cursor_ == elements_.Size(); }
  KivBasResult MoveTo(size_t index) {
    cursor_ = index;
    return AtEnd() ? BAS_S_NO_MORE_ITEMS : BAS_OK;
  }

  KivBasVector<T> elements_;
  size_t cursor_ = 0;
};
