#pragma once

#include "base/object/owner_ptr.h"
#include "base/text/string.h"

struct KivBasExceptionNote {
  KivBasResult Assign(const KivBasExceptionNote& other);

  KivBasString text;
  uint32_t first = 0;
  uint32_t second = 0;
};

// A failed result on its way up through code that is written with exceptions. It never leaves its module. Copying
// cannot fail: what there is no memory for is left out of the copy.
struct KivException {
  explicit KivException(KivBasResult failure) : code(failure) {}
  KivException(const KivException& other);
  KivException(KivException&&) = default;
  KivException& operator=(const KivException& other) { return *this = KivException(other); }
  KivException& operator=(KivException&&) = default;

  KivBasResult code;
  KivBasString message;
  uint32_t extra = 0;
  KivBasOwnerPtr<KivException> inner;
  KivBasStringPairList details;
  KivBasVector<KivBasExceptionNote> notes;
};

void KivBasThrowIfFailed(KivBasResult result);
