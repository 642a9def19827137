/*
 * Judges by its protection whether a file may be used, and reads one on the same terms.
 * SetupRequireProtectedData builds on SetupJudgeProtectedData and folds its failures into one
 * answer, absent. SetupReadProtectedText judges while opening and reads from that same open
 * stream. What is refused or cannot be judged goes to the log, while a file that is simply missing
 * does not.
 */
#include "engine/components/protected_data.h"

#include "base/outcomes.h"
#include "base/streams/text_file.h"
#include "system/files/protected_folders.h"

namespace {

// What was in the way, and its owner where it could be read.
void TraceRefusal(KivNamedLogger logger, KivBasStringView path, const KivBasProtectionRefusal& refusal,
                  KivBasResult judged) {
  KivBasString owner;
  if (refusal.owner.sub_authority_count > 0) (void)KivBasSidToString(refusal.owner, owner);
  KIV_TRACE_WARN(logger, path, refusal.path, owner, judged);
}

}  // namespace

KivBasResult SetupRequireProtectedData(KivBasStringView path, KivNamedLogger logger) {
  return Succeeded(SetupJudgeProtectedData(path, logger)) ? BAS_OK : BAS_E_FILE_NOT_FOUND;
}

KivBasResult SetupJudgeProtectedData(KivBasStringView path, KivNamedLogger logger) {
  KivBasProtectionRefusal refusal;
  const KivBasResult judged = KivBasRequireProtectedFile(path, refusal);
  if (Succeeded(judged)) return BAS_OK;
  if (KivBasIsNotThere(judged)) return BAS_E_FILE_NOT_FOUND;
  TraceRefusal(logger, path, refusal, judged);
  // Another user's file, or a link, is refused as if it were not there.
  return SetupIsRefusal(judged) ? BAS_E_FILE_NOT_FOUND : judged;
}

KivBasResult SetupReadProtectedText(KivBasStringView path, KivBasString& text, KivNamedLogger logger) {
  text.Clear();
  KivBasFileStream file;
  KivBasProtectionRefusal refusal;
  const KivBasResult opened = KivBasOpenProtectedFile(path, file, refusal);
  if (KivBasIsNotThere(opened)) return BAS_E_FILE_NOT_FOUND;
  if (Failed(opened)) {
    TraceRefusal(logger, path, refusal, opened);
    // Returned unchanged, unlike in SetupJudgeProtectedData, so that a caller can tell a refusal
    // with SetupIsRefusal.
    return opened;
  }
  return KivSetupTextFile(file).ReadAll(text);
}
