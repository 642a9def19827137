#pragma once

#include "base/containers/byte_view.h"

// One direction of a block cipher, for one thread at a time.
class KivFmwCipher {
 public:
  virtual ~KivFmwCipher() = default;

  virtual KivBasResult Transform(KivBasByteView input, KivBasByteVector& output) = 0;
  virtual KivBasResult TransformFinal(KivBasByteView input, KivBasByteVector& output) {
    return Transform(input, output);
  }
  virtual uint32_t BlockSize() const = 0;
  virtual bool CanTransformManyBlocks() const { return true; }
};
