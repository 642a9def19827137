/*
 * Hands out loggers of a public and a private log, each configured at its first use from a text
 * that the constructor takes from the deliverable. Settings flow from the setters into
 * ConfigureOnce, so they must be in place before the first logger of a log is requested.
 */
#include "log/core/context/setup_context.h"

#include "base/object/singleton.h"
#include "base/paths/path_combine.h"
#include "log/deliverable.h"
#include "log/files/folders.h"
#include "system/folders/known_folders.h"

namespace {

constinit KivBasSingleton<KivSetupLogContext> global_context;

// The first text that is not empty wins. A directory set by the constructor therefore makes a
// later SetLogDirectory fail.
KivBasResult SetOnce(KivBasStringView text, KivBasString& setting) {
  return setting.IsEmpty() ? setting.Assign(text) : BAS_E_ALREADY_EXISTS;
}

}  // namespace

// What fails here shows later, as a log that gives no loggers or lies in the default folder.
KivSetupLogContext::KivSetupLogContext() {
  const KivLogDeliverable& deliverable = LogGetDeliverable();
  (void)SetDefaultConfigurations(deliverable.public_configuration, deliverable.private_configuration);
  (void)SetUpLogDirectory();
  (void)SetComponentName(deliverable.component_name);
}

KivBasResult KivSetupLogContext::SetUpLogDirectory() {
  KivBasString path;
  KIV_TRY(KivBasGetKnownFolder(KivBasFolderId::kLocalAppData, path));
  KIV_TRY(KivBasPathAppendComponent(kLogSetupFolderName, path));
  (void)LogEnsureFolder(path);
  return SetLogDirectory(path);
}

KivBasResult KivSetupLogContext::SetLogDirectory(KivBasStringView path) { return SetOnce(path, log_directory_); }

// The text becomes the base directory that ConfigureOnce passes on.
KivBasResult KivSetupLogContext::SetProductName(KivBasStringView text) { return SetOnce(text, base_directory_); }

// Replaces earlier texts, but a log that is already configured does not read its text again.
KivBasResult KivSetupLogContext::SetDefaultConfigurations(KivBasStringView public_text, KivBasStringView private_text) {
  KIV_TRY(public_.configuration.Assign(public_text));
  return private_.configuration.Assign(private_text);
}

KivBasResult KivSetupLogContext::GetPublicLogger(KivBasStringView name, KivLogger*& logger) {
  return GetLogger(public_, name, logger);
}

KivBasResult KivSetupLogContext::GetPrivateLogger(KivBasStringView name, KivLogger*& logger) {
  return GetLogger(private_, name, logger);
}

KivBasResult KivSetupLogContext::GetLogger(Log& log, KivBasStringView name, KivLogger*& logger) {
  KIV_TRY(ConfigureOnce(log));
  // With the component L"Setup", L".Copy" becomes L"Setup.Copy" and an empty name L"Setup", while
  // L"Other" stays as it is.
  const bool is_relative = name.IsEmpty() || name.Front() == L'.';
  KivBasString full_name;
  KIV_TRY(full_name.Concat(is_relative ? component_name_.View() : KivBasStringView(), name));
  return log.ref.GetLogger(full_name, logger);
}

KivBasResult KivSetupLogContext::ConfigureOnce(Log& log) {
  KivBasCsGuard guard(lock_);
  if (log.configured) return BAS_OK;
  if (log.configuration.IsEmpty()) return BAS_E_FILE_NOT_FOUND;
  // Each log carries its own acquiring function, so this one path serves both.
  KIV_TRY((log.ref.*log.acquire)());
  KIV_TRY(log.ref->SetFolders(base_directory_, log_directory_));
  KIV_TRY(log.ref->ApplyConfigurationText(log.configuration));
  // Set only after every step has succeeded, so that the next request for a logger repeats a
  // failed setup.
  log.configured = true;
  return BAS_OK;
}

KivBasResult KivSetupLogContextRef::AcquireGlobal() { return global_context.Get(*this); }

void KivSetupLogContextRef::ShutdownGlobal() { global_context.Shutdown(); }
