#pragma once

#include "base/text/string.h"
#include "log/trace.h"

class KivSetupCrashUploader;

// What "kivsetupx /crash" does: it shows the endpoint the newest exception file, sends the dump that is asked for, and
// empties the crash folder. After any failure the files stay, for a later run to find.
class KivSetupCrashReporter {
 public:
  explicit KivSetupCrashReporter(KivNamedLogger logger) : logger_(logger) {}

  // With an empty host nothing is sent or deleted.
  KivBasResult Run(KivBasStringView host, uint32_t port);

 private:
  KivBasResult GetProgramVersion();
  KivBasResult GetCrashFolder();
  KivBasResult GetComputerId(KivBasString& id) const;
  KivBasResult FindNewestCrashFile(KivBasStringView pattern, KivBasString& path) const;
  KivBasResult SendReport(KivSetupCrashUploader& uploader, KivBasStringView exception_file,
                          KivBasStringView dump_pattern) const;
  KivBasResult MakeCabinetPath(KivBasStringView computer_id, KivBasString& path) const;
  KivBasResult WriteReportText(KivBasStringView computer_id, KivBasString& path) const;
  KivBasResult BuildReportCabinet(KivBasStringView exception_file, KivBasStringView dump, KivBasString& path) const;
  void DeleteCrashFiles() const;

  KivNamedLogger logger_;
  KivBasString version_;
  KivBasString crash_folder_;
};
