#include "base/object/exception.h"

KivBasResult KivBasExceptionNote::Assign(const KivBasExceptionNote& other) {
  KIV_TRY(text.Assign(other.text));
  first = other.first;
  second = other.second;
  return BAS_OK;
}

KivException::KivException(const KivException& other) : code(other.code), extra(other.extra) {
  (void)message.Assign(other.message);
  if (other.inner) (void)inner.Create(*other.inner);
  (void)details.Assign(other.details);
  (void)notes.Assign(other.notes);
}

void KivBasThrowIfFailed(KivBasResult result) {
  if (Failed(result)) throw KivException(result);
}
