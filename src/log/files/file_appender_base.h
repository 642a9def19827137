#pragma once

#include "log/core/output/appender.h"
#include "log/files/text_file.h"

// What the appenders that write a file have in common.
class KivLogFileAppenderBase : public KivLogAppender {
 public:
  // The folder of a relative file name. It is set before the first configuration.
  KivBasResult SetLogFolder(KivBasStringView folder) { return log_folder_.Assign(folder); }

  KivBasResult SaveConfiguration(KivLogConfigSection& section) const override;

 protected:
  KivBasResult WriteText(KivBasStringView text) override;
  KivBasResult Close() override { return file_.Close(); }
  KivBasResult Configure(const KivLogConfigSection& section) override;

  KivBasResult SetFileName(KivBasStringView name);

  // BAS_E_NOT_INITIALIZED while no file name is in force.
  KivBasResult GetFullPath(KivBasString& path) const;

  // GetFullPath, and an attempt to create the file's folder.
  KivBasResult PreparePath(KivBasString& path) const;

  KivBasResult OpenFile(KivBasStringView path, KivLogTextFile::Sharing sharing);
  KivBasResult FlushIfImmediate() { return immediate_write_ ? file_.Flush() : BAS_OK; }
  KivLogTextFile& file() { return file_; }

 private:
  KivBasString log_folder_;
  KivBasString file_name_;
  bool immediate_write_ = false;
  KivLogTextFile file_;
};
