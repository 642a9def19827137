#include "log/config/repository.h"

#include "base/object/shared_instance.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "log/config/reader.h"
#include "log/config/trusted_file.h"
#include "log/core/output/standard_layout.h"
#include "log/core/record.h"
#include "log/files/folders.h"
#include "log/files/links.h"
#include "log/trace.h"
#include "system/files/attributes.h"

namespace {

constexpr wchar_t kDefaultConfiguration[] =
    L"[root]\n"
    L"AddAppenders = defaultFileAppender\n"
    L"Severity = Info\n"
    L"DisableDefaultAppenders = yes\n"
    L"\n"
    L"[defaultFileAppender]\n"
    L"Type = Appender\n"
    L"AppenderType = RollingFile\n"
    L"Size = 1024000\n"
    L"FilesCount = 10\n"
    L"FileName = common.log\n";

constinit KivBasSharedInstance<KivLogRepository> shared_repository;

KivBasResult CreateRepository(KivBasOwnerPtr<KivLogRepository>& repository) {
  KIV_TRY(repository.Create());
  return repository->Initialize();
}

}  // namespace

KivBasResult KivLogRepository::AcquireShared(SharedRef& repository) {
  KivLogRepository* acquired = nullptr;
  KIV_TRY(BasSharedInstanceAcquire(shared_repository, CreateRepository, acquired));
  repository.Reset(acquired);
  return BAS_OK;
}

void KivLogRepository::ReleaseShared::operator()(KivLogRepository*) const {
  BasSharedInstanceRelease(shared_repository);
}

KivBasResult KivLogRepository::Initialize() {
  KIV_TRY(lock_.Initialize());
  const auto reload = [](void* self) { static_cast<KivLogRepository*>(self)->ReloadChangedConfigurations(); };
  KIV_TRY(hierarchy_.InitRoot(reload, this));
  return ApplyDefaultConfiguration();
}

KivBasResult KivLogRepository::ApplyDefaultConfiguration() {
  KivBasOwnerPtr<KivLogLayout> layout;
  KIV_TRY(layout.Create<KivLogStandardLayout>());
  KIV_TRY(layout->SetName(kDefaultLayoutName));
  KIV_TRY(layouts_.Insert(kDefaultLayoutName, std::move(layout)));

  KivBasString folder;
  const KivBasResult result = LogGetUserLogFolder(folder);
  // A link in the way of common.log must not cost the logs that lie elsewhere.
  if (result == LOG_E_LINK_REFUSED) return BAS_OK;
  KIV_TRY(result);
  return ApplyConfigurationText(kDefaultConfiguration, folder);
}

KivBasResult KivLogRepository::GetLogger(KivBasStringView name, uint32_t flags, KivLogger*& logger) {
  KivBasCsGuard guard(lock_);
  return hierarchy_.GetOrCreate(name, flags, logger);
}

KivBasResult KivLogRepository::ApplyConfigurationText(KivBasStringView text, KivBasStringView log_folder) {
  KivLogConfigReader reader;
  KIV_TRY(reader.ParseText(text));
  return ApplyConfiguration(reader, log_folder);
}

KivBasResult KivLogRepository::LoadConfigurationFile(KivBasStringView path, KivBasStringView base_directory,
                                                     KivBasStringView log_folder) {
  // Most machines have no privlog.cfg.
  (void)LoadPrivlog();
  return LoadConfigurationFileAt(path, base_directory, log_folder);
}

KivBasResult KivLogRepository::LoadPrivlog() {
  // Finding the module's folder takes the loader's lock, which must not be waited for under ours.
  KivBasString search_folder;
  const KivBasResult found = LogGetPrivlogSearchFolder(search_folder);

  KivBasCsGuard guard(lock_);
  if (std::exchange(privlog_searched_, true)) return BAS_OK;
  KIV_TRY(found);
  KivBasString log_folder;
  KIV_TRY(LogGetUserLogFolder(log_folder));
  return LoadConfigurationFileAt(L"privlog.cfg", search_folder, log_folder);
}

KivBasResult KivLogRepository::LoadConfigurationFileAt(KivBasStringView path, KivBasStringView base_directory,
                                                       KivBasStringView log_folder) {
  KivBasString full_path;
  KIV_TRY(KivBasPathCombine(base_directory, path, full_path));
  KivBasFileStream file;
  KIV_TRY(OpenTrustedFile(full_path, file));
  // The time is taken before the content, so a change in between is seen by the next reload.
  KivBasFileTimes times;
  KIV_TRY(BasQueryFileTimes(file.handle(), times));

  KivLogLoadedFile loaded{.last_write = times.last_write};
  KIV_TRY(loaded.full_path.Assign(full_path));
  KIV_TRY(loaded.log_folder.Assign(log_folder));
  KivBasCsGuard guard(lock_);
  KIV_TRY(loaded_files_.Insert(path, std::move(loaded)));
  KIV_TRY(ApplyFile(file, log_folder));
  (void)hierarchy_.WatchFolder(KivBasPathParentViewOf(full_path));
  return BAS_OK;
}

KivBasResult KivLogRepository::OpenTrustedFile(KivBasStringView full_path, KivBasFileStream& file) {
  KivBasSid owner;
  const KivBasResult opened = LogOpenTrustedFile(full_path, file, owner);
  if (!LogIsRefusedFile(opened)) return opened;

  // The lock comes before the loggers', so it may be held here.
  KivBasCsGuard guard(lock_);
  KivLogger* logger = nullptr;
  if (Failed(hierarchy_.GetOrCreate(kOwnLoggerName, kLogFlagTypedValues | kLogFlagTextRevision, logger))) return opened;
  if (opened == LOG_E_LINK_REFUSED) {
    KIV_TRACE_WARN(KivNamedLogger(logger), L"a link is on the way to the configuration file", full_path, opened);
  } else {
    KivBasString owner_text;
    (void)KivBasSidToString(owner, owner_text);
    KIV_TRACE_WARN(KivNamedLogger(logger),
                   L"the configuration file or a folder on its way has an untrusted owner or is open to others",
                   full_path, owner_text, opened);
  }
  return opened;
}

KivBasResult KivLogRepository::ApplyFile(KivBasFileStream& file, KivBasStringView log_folder) {
  KivLogConfigReader reader;
  KIV_TRY(reader.LoadFromStream(file));
  return ApplyConfiguration(reader, log_folder);
}

void KivLogRepository::ReloadChangedConfigurations() {
  KivBasCsGuard guard(lock_);
  for (auto& [path, loaded] : loaded_files_) {
    KivBasFileTimes times;
    if (Failed(KivBasGetFileInfo(loaded.full_path, times)) || times.last_write == loaded.last_write) continue;
    loaded.last_write = times.last_write;
    // The file may have been swapped for one of another owner since.
    KivBasFileStream file;
    if (Succeeded(OpenTrustedFile(loaded.full_path, file))) (void)ApplyFile(file, loaded.log_folder);
  }
}
