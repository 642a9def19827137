#pragma once

#include "base/object/enumerator.h"
#include "base/object/owner_ptr.h"

// The values that a keyed object sends.
class KivUiValueCollection {
 public:
  virtual size_t Count() const = 0;
  virtual KivBasResult GetAt(size_t index, const uint32_t*& value) const = 0;

 protected:
  ~KivUiValueCollection() = default;
};

// Shows a vector, which must outlive it, as such a collection. Over a constant vector every change gives
// BAS_E_NOT_SUPPORTED. A range outside the vector gives BAS_E_INVALIDARG.
class KivUiValueListView final : public KivUiValueCollection {
 public:
  explicit KivUiValueListView(KivBasUInt32Vector& values) : values_(values), writable_(&values) {}
  explicit KivUiValueListView(const KivBasUInt32Vector& values) : values_(values) {}

  size_t Count() const override { return values_.Size(); }
  KivBasResult GetAt(size_t index, const uint32_t*& value) const override;
  // It walks a copy of the values.
  KivBasResult CreateEnumerator(KivBasOwnerPtr<KivBasEnumerator<uint32_t>>& enumerator) const;

  KivBasResult Clear() { return RemoveRange(0, Count()); }
  KivBasResult Reserve(size_t count) { return writable_ ? writable_->Reserve(count) : BAS_E_NOT_SUPPORTED; }
  KivBasResult RemoveRange(size_t index, size_t count);
  KivBasResult InsertRange(size_t index, const uint32_t* first, const uint32_t* last);
  KivBasResult SetAt(size_t index, uint32_t value);

 private:
  KivBasResult CheckChange(size_t index, size_t count) const;

  const KivBasUInt32Vector& values_;
  KivBasUInt32Vector* const writable_ = nullptr;
};
