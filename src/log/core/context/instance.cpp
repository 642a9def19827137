/*
 * Keeps one client's base directory and log folder and passes them to the shared repository with
 * each configuration. Initialize must have succeeded before a configuration is loaded or applied,
 * since both use the repository directly. The instance's lock is held during those calls, so it
 * comes before the repository's.
 */
#include "log/core/context/instance.h"

#include "log/files/folders.h"
#include "log/files/links.h"
#include "system/files/delete.h"

namespace {

constexpr KivBasStringView kCurrentDirectory = L".";
constexpr KivBasStringView kTemporaryFiles = L"kiv-*.tmp";

}  // namespace

KivBasResult KivLogInstance::SetFolders(KivBasStringView base_directory, KivBasStringView log_folder) {
  KivBasCsGuard guard(lock_);
  if (!base_directory.IsEmpty()) KIV_TRY(base_directory_.Assign(base_directory));
  if (!log_folder_.IsEmpty()) return BAS_OK;

  KivBasString folder;
  KIV_TRY(log_folder.IsEmpty() ? LogGetUserLogFolder(folder) : folder.Assign(log_folder));
  KIV_TRY(LogRefuseLinks(folder));
  (void)KivBasDeleteFilesByPattern(folder, kTemporaryFiles);
  // Set last, so a folder that is refused leaves this empty and a later call can still choose one.
  log_folder_ = std::move(folder);
  return BAS_OK;
}

// Callers already hold the lock, which SetFolders enters again on the same thread.
KivBasResult KivLogInstance::EnsureFolders() {
  return log_folder_.IsEmpty() ? SetFolders(kCurrentDirectory, {}) : BAS_OK;
}

KivBasResult KivLogInstance::LoadConfigurationFile(KivBasStringView path) {
  KivBasCsGuard guard(lock_);
  KIV_TRY(EnsureFolders());
  return repository_->LoadConfigurationFile(path, base_directory_, log_folder_);
}

KivBasResult KivLogInstance::ApplyConfigurationText(KivBasStringView text) {
  KivBasCsGuard guard(lock_);
  KIV_TRY(EnsureFolders());
  return repository_->ApplyConfigurationText(text, log_folder_);
}

KivBasResult KivLogInstance::InitializeFromFile(KivBasStringView base_directory, KivBasStringView log_folder,
                                                KivBasStringView path) {
  KIV_TRY(SetFolders(base_directory.IsEmpty() ? kCurrentDirectory : base_directory, log_folder));
  return path.IsEmpty() ? BAS_OK : LoadConfigurationFile(path);
}
