#include "ui/cef/startup.h"

#include <new>

#include "base/paths/path_combine.h"
#include "log/deliverable.h"
#include "system/folders/known_folders.h"
#include "system/process/module_lookup.h"
#include "ui/cef/app.h"

namespace {

KivBasResult GetLogFile(KivBasString& path) {
  KIV_TRY(KivBasGetKnownFolder(KivBasFolderId::kLocalAppData, path));
  return KivBasPathJoin({path, kLogSetupFolderName, L"chromium_dbg.log"}, path);
}

}  // namespace

KivBasResult KivUiStartCef() {
  const CefMainArgs args{KivBasOwnModule()};
  const CefRefPtr<KivUiCefApp> app = new (std::nothrow) KivUiCefApp;
  if (!app) return BAS_E_OUTOFMEMORY;
  app->SetCommandLine(GetCommandLineW());
  if (const int exit_code = CefExecuteProcess(args, app); exit_code >= 0) return static_cast<KivBasResult>(exit_code);

  CefSettings settings;
  settings.single_process = true;
  settings.multi_threaded_message_loop = true;
  settings.pack_loading_disabled = !app->WantsRemoteDebugging();
  if (KivBasString log_file; Succeeded(GetLogFile(log_file))) settings.log_file = log_file;
  return CefInitialize(args, settings, app) ? BAS_OK : BAS_E_NOT_INITIALIZED;
}
