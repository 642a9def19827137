#pragma once

#include "base/containers/vector.h"

// Bytes that a callee sizes and fills without knowing who keeps them. Data is null while there are none.
class KivBasConstBuffer {
 public:
  virtual void Release() = 0;
  virtual KivBasResult Resize(size_t count) = 0;
  virtual uint8_t* Data() = 0;
  virtual const uint8_t* Data() const = 0;
  virtual size_t Size() const = 0;

 protected:
  ~KivBasConstBuffer() = default;
};

class KivBasBuffer : public KivBasConstBuffer {
 public:
  virtual KivBasResult Reserve(size_t count) = 0;
  virtual ~KivBasBuffer() = default;
};

// The buffer interface over a vector, which must outlive it.
class KivBasVectorBuffer final : public KivBasBuffer {
 public:
  explicit KivBasVectorBuffer(KivBasByteVector& bytes) : bytes_(bytes) {}

  void Release() override {}
  KivBasResult Resize(size_t count) override { return bytes_.Resize(count, KivBasGrowth::kAmortised); }
  uint8_t* Data() override { return bytes_.IsEmpty() ? nullptr : bytes_.Data(); }
  const uint8_t* Data() const override { return bytes_.IsEmpty() ? nullptr : bytes_.Data(); }
  size_t Size() const override { return bytes_.Size(); }
  KivBasResult Reserve(size_t count) override { return bytes_.Reserve(count); }

 private:
  KivBasByteVector& bytes_;
};
