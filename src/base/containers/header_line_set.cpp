#include "base/containers/header_line_set.h"

#include "base/text/text_compare.h"

int KivFmwHttpHeaderNameCompare(KivBasStringViewA a, KivBasStringViewA b) {
  a = a.Left(a.FindChar(':'));
  b = b.Left(b.FindChar(':'));
  if (const int order = KivBasCompareTextNoCaseAsciiA(a.Left(b.Length()), b.Left(a.Length()))) return order;
  if (a.Length() == b.Length()) return 0;
  return a.Length() < b.Length() ? -1 : 1;
}
