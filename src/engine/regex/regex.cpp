#include "engine/regex/regex.h"

#include "engine/regex/compiler.h"
#include "engine/regex/matcher.h"

KivBasResult KivSetupRegex::Compile(KivBasStringView pattern) {
  KivSetupRegexProgram program;
  KIV_TRY(SetupRegexCompile(pattern, program));
  KIV_TRY(pattern_.Assign(pattern));
  program_ = std::move(program);
  return BAS_OK;
}

KivBasResult KivSetupRegex::Search(KivBasStringView text, size_t start, KivSetupRegexMatch& match) const {
  match = {};
  if (start > text.Length()) return BAS_E_INVALIDARG;
  if (program_.nodes.IsEmpty()) return BAS_OK;

  const KivBasResult result = SetupRegexRun(program_, text, start, match.groups);
  if (Failed(result)) return result == BAS_E_NOT_FOUND ? BAS_OK : result;
  match.before = {true, 0, start};
  match.whole = {true, start, text.Length()};
  match.after = {true, text.Length(), text.Length()};
  return BAS_OK;
}
