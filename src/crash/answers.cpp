#include "crash/answers.h"

#include "base/format/number_parser.h"
#include "base/text/string.h"

namespace {

constexpr KivBasStringViewA kBlanks = " \t\r\n";

KivBasStringViewA TakeWord(KivBasStringViewA& rest) {
  rest = rest.TrimmedLeft(kBlanks);
  const KivBasStringViewA word = rest.Left(rest.FindFirstOf(kBlanks));
  rest = rest.Mid(word.Length()).TrimmedLeft(kBlanks);
  return word;
}

}  // namespace

KivBasResult KivSetupPreCheckAnswer::Parse(KivBasStringViewA body) {
  *this = {};
  if (body.IsEmpty()) return BAS_OK;
  wish = kNoReport;
  body = body.TrimmedLeft(kBlanks);
  if (body.StartsWith("-1")) return BAS_OK;
  if (body.IsEmpty() || !KivBasStringViewA("012346").Contains(body.Front())) return BAS_E_INVALID_OPERATION;

  wish = body.Front() - '0';
  if (wish == kNoReport || wish == 6) return BAS_OK;
  KivBasStringViewA rest = body.Mid(2);
  token = TakeWord(rest);
  if (token.IsEmpty()) return BAS_E_INVALID_OPERATION;
  if (token == "0") token = {};
  if (BringsData()) data = rest;
  return BAS_OK;
}

KivBasResult KivSetupUploadAnswer::Parse(KivBasStringViewA body) {
  indices.Clear();
  body = body.TrimmedLeft(kBlanks);
  asks_again = body.StartsWith("5");
  if (!asks_again) return BAS_OK;
  for (KivBasStringViewA rest = body.Mid(1).TrimmedLeft(kBlanks); !rest.IsEmpty();) {
    KivBasString word;
    KIV_TRY(word.AssignAnsi(TakeWord(rest)));
    uint32_t index = 0;
    if (Failed(KivBasParseUInt32(word, index))) return BAS_E_INVALID_OPERATION;
    KIV_TRY(indices.PushBack(index));
  }
  return BAS_OK;
}
