#pragma once

#include <cstdint>

#include "base/containers/byte_view.h"
#include "base/result.h"

// A message digest. It holds no heap memory, is ready for Update once constructed, and serves one thread at a time.
class KivBasHash {
 public:
  static constexpr uint32_t kMaxDigestSize = 32;

  // Both start a new message.
  virtual void Initialize() = 0;
  virtual void Reset() = 0;
  virtual const wchar_t* GetName() const = 0;
  virtual uint32_t GetDigestSize() const = 0;
  virtual ~KivBasHash() = default;
  virtual KivBasResult Update(const void* data, uint32_t length) = 0;
  // Ends the message and copies the digest. It may be repeated and then gives the same digest.
  virtual KivBasResult Final(void* out, uint32_t out_size) = 0;

  KivBasResult Update(KivBasByteView bytes) { return Update(bytes.Data(), bytes.Size()); }
};
