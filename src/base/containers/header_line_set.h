#pragma once

#include "base/containers/tree.h"
#include "base/text/string.h"

// Orders "Name: value" lines by their names alone, whatever the case of the letters a to z. A name comes before the
// longer names that begin with it.
int KivFmwHttpHeaderNameCompare(KivBasStringViewA a, KivBasStringViewA b);

struct KivFmwHttpHeaderNameLess {
  bool operator()(KivBasStringViewA a, KivBasStringViewA b) const { return KivFmwHttpHeaderNameCompare(a, b) < 0; }
};

// Header lines, one for each name. A name without a colon finds its line.
using KivBasStringSetA = KivBasSet<KivBasStringA, KivFmwHttpHeaderNameLess>;
