/*
 * Resolves the configured file name, opens the file and writes lines to it for the derived
 * appenders. Configure combines the name with the log folder, so the folder has to be set
 * beforehand. A derived class then gets its path from PreparePath and passes it to OpenFile before
 * text is written.
 */
#include "log/files/file_appender_base.h"

#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "log/config/section.h"
#include "log/config/vocabulary.h"
#include "log/files/folders.h"

KivBasResult KivLogFileAppenderBase::WriteText(KivBasStringView text) {
  // The line is written before the flush, so a flush error can be returned for a line already
  // written.
  KIV_TRY(file_.WriteLine(text));
  return FlushIfImmediate();
}

KivBasResult KivLogFileAppenderBase::Configure(const KivLogConfigSection& section) {
  KivBasStringView name;
  // The name has no fallback, so a failed read ends the configuration before any setting changes.
  KIV_TRY(section.GetValue(kLogKeyFileName, name));
  KIV_TRY(SetFileName(name));
  const KivBasStringView immediate = section.ValueOr(kLogKeyImmediateWrite, kLogFalse);
  // Other values turn immediate writing off without an error.
  immediate_write_ = immediate == kLogTrue || immediate == L"yes" || immediate == L"1";
  return KivLogAppender::Configure(section);
}

KivBasResult KivLogFileAppenderBase::SaveConfiguration(KivLogConfigSection& section) const {
  // This is the name after combination with the log folder, not the text that was configured.
  KIV_TRY(section.SetValue(kLogKeyFileName, file_name_));
  KIV_TRY(section.SetValue(kLogKeyImmediateWrite, immediate_write_ ? kLogTrue : kLogFalse));
  return KivLogAppender::SaveConfiguration(section);
}

KivBasResult KivLogFileAppenderBase::SetFileName(KivBasStringView name) {
  // An empty name would stand for the log folder itself, and a roll would move or delete what lies beside that.
  if (name.IsEmpty()) return file_name_.Assign(name);
  return KivBasPathCombine(log_folder_, name, file_name_);
}

KivBasResult KivLogFileAppenderBase::GetFullPath(KivBasString& path) const {
  return file_name_.IsEmpty() ? BAS_E_NOT_INITIALIZED : KivBasGetFullPath(file_name_, path);
}

KivBasResult KivLogFileAppenderBase::PreparePath(KivBasString& path) const {
  KIV_TRY(GetFullPath(path));
  // If this fails, opening the file does too.
  (void)LogEnsureFolder(KivBasPathParentViewOf(path));
  return BAS_OK;
}

KivBasResult KivLogFileAppenderBase::OpenFile(KivBasStringView path, KivLogTextFile::Sharing sharing) {
  KIV_TRY(file_.Open(path, sharing));
  return file_.WriteBom();
}
