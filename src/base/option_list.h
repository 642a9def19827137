#pragma once

#include <cstdint>

#include "base/containers/vector.h"
#include "base/result.h"
#include "base/text/string.h"

// "-name", "/name:value", "-name=value", or a plain argument, which has a value and no name.
struct KivBasOption {
  KivBasResult Assign(const KivBasOption& other);

  KivBasString name;
  KivBasString value;
  // The number that the value begins with, decimal or after "0x"; else 0.
  int32_t int_value = 0;
};

// The entries of a command line, in its order. It is built once and then read by the thread that owns it.
class KivBasOptionList : public KivBasVector<KivBasOption> {
 public:
  static constexpr uint32_t kNoIndex = UINT32_MAX;

  // A token reads as the C runtime reads an argument: a quote enters it only after an odd run of backslashes, or as two
  // in a row inside quotes, which goes on quoting; text after a closing quote goes on with it; and backslashes are
  // literal unless a quote follows them (KivBasAppendOption writes that form, with a backslash before every quote of a
  // value). A quote left open loses its token. Outside quotes and values, '-' and '/' start an option even inside a
  // word, unless the word holds a quote: then it is a plain argument. An empty text and a failure both leave the list
  // as it was.
  KivBasResult Parse(KivBasStringView command_line);

  // `names` are alternatives separated by '|', compared without regard to case. FindNext searches from `index` on and
  // sets it to the entry found, or to kNoIndex; add one to it to go on.
  const KivBasOption* FindNext(KivBasStringView names, uint32_t& index) const;
  const KivBasOption* Find(KivBasStringView names) const;
};
