#pragma once

#include "base/text/string.h"

// Runs a query on a string of its own, so that `text` changes only when the query succeeds.
template <typename Query>
KivBasResult KivBasAssignOnSuccess(Query query, KivBasStringBuffer text) {
  KivBasString answer;
  KIV_TRY(query(answer));
  return text.MoveFrom(answer.AsStringBuffer());
}
