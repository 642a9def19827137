#pragma once

#include "base/containers/tree.h"
#include "base/text/text_compare.h"

// Orders "Name: value" lines by their names alone, whatever the case of the letters.
struct KivBasHeaderNameLess {
  static KivBasStringViewA NameOf(KivBasStringViewA line) { return line.Left(line.FindChar(':')); }

  bool operator()(KivBasStringViewA a, KivBasStringViewA b) const {
    return KivBasCompareTextNoCaseAsciiA(NameOf(a), NameOf(b)) < 0;
  }
};

// Header lines, one for each name. A name without a colon finds its line.
using KivBasStringSetA = KivBasSet<KivBasStringA, KivBasHeaderNameLess>;
