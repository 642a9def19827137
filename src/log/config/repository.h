#pragma once

#include "base/containers/tree.h"
#include "base/object/owner_ptr.h"
#include "base/sync/critical_section.h"
#include "log/config/appender_registry.h"
#include "log/config/configuration.h"
#include "log/core/hierarchy.h"
#include "system/files/file_stream.h"

// A whole logging system: the logger tree, the appenders and layouts, and the configuration that made them. Any thread
// may call it. Its lock comes before the loggers', and theirs before the appenders'.
class KivLogRepository {
 public:
  struct ReleaseShared {
    void operator()(KivLogRepository*) const;
  };
  using SharedRef = KivBasOwnerPtr<KivLogRepository, ReleaseShared>;

  // The module's one repository, which its first user creates and its last destroys.
  static KivBasResult AcquireShared(SharedRef& repository);

  ~KivLogRepository() { hierarchy_.DeleteRoot(); }

  // Starts the root logger, which writes common.log in the user's log folder until it is configured otherwise.
  KivBasResult Initialize();

  // The logger stays valid as long as the repository.
  KivBasResult GetLogger(KivBasStringView name, uint32_t flags, KivLogger*& logger);

  // In all of these, appenders resolve relative file names against `log_folder`. A section that equals the one last
  // applied under its name is skipped, and nothing is ever taken back.
  KivBasResult ApplyConfiguration(const KivLogConfiguration& configuration, KivBasStringView log_folder);
  KivBasResult ApplyConfigurationText(KivBasStringView text, KivBasStringView log_folder);

  // The file is applied again whenever it changes. The first call also applies privlog.cfg, if there is one. A file
  // is taken only from a trusted owner and not through a link (log/config/trusted_file.h); any other is traced and
  // counts as absent.
  KivBasResult LoadConfigurationFile(KivBasStringView path, KivBasStringView base_directory,
                                     KivBasStringView log_folder);
  KivBasResult LoadConfigurationFileAt(KivBasStringView path, KivBasStringView base_directory,
                                       KivBasStringView log_folder);

  void ReloadChangedConfigurations();

  uint32_t GetQueueLimit() const { return hierarchy_.async_handler().GetQueueLimit(); }

 private:
  struct KivLogLoadedFile {
    KivBasString full_path;
    uint64_t last_write = 0;
    KivBasString log_folder;
  };

  static constexpr KivBasStringView kDefaultLayoutName = L"defaultLayout";
  // Of the repository's own traces.
  static constexpr KivBasStringView kOwnLoggerName = L"KIV.Log";

  KivBasResult ApplyDefaultConfiguration();
  KivBasResult LoadPrivlog();
  // A file that is refused is traced, and counts as absent.
  KivBasResult OpenTrustedFile(KivBasStringView full_path, KivBasFileStream& file);
  KivBasResult ApplyFile(KivBasFileStream& file, KivBasStringView log_folder);

  // These are in repository_sections.cpp. They run under the lock, with the tree suspended.
  KivBasResult ApplySection(KivLogConfigSection section, KivBasStringView log_folder);
  KivBasResult CreateLayout(const KivLogConfigSection& section);
  template <typename Layout>
  KivBasResult ConfigureLayout(KivBasStringView name, const KivLogConfigSection& settings);
  KivBasResult CreateAppender(const KivLogConfigSection& section, KivBasStringView log_folder);
  KivBasResult ConfigureLogger(const KivLogConfigSection& section);

  KivBasCriticalSection lock_;
  KivLogHierarchy hierarchy_;
  KivBasMap<KivBasString, KivBasOwnerPtr<KivLogLayout>> layouts_;
  KivLogAppenderRegistry appenders_;
  KivLogConfiguration applied_;
  KivBasMap<KivBasString, KivLogLoadedFile> loaded_files_;  // By the path as the caller gave it.
  bool privlog_searched_ = false;
};
