#include "base/object/ref_ptr.h"

int32_t KivBasRefObject::Release() {
  const int32_t count = count_.Decrement();
  if (count == 0) delete this;
  return count;
}
