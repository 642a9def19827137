#include "engine/phases/self_update.h"

#include "api/names.h"
#include "base/command_line_writer.h"
#include "base/option_list.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "engine/components/names.h"
#include "engine/start_state.h"
#include "formats/trust/verified_file.h"
#include "system/process/module_lookup.h"

namespace {

constexpr KivBasStringView kEngineFile = L"kivsetupapix.dll";
constexpr KivBasStringView kEngineFolderOption = L"apidlldir";
constexpr KivBasStringView kPackageFolderOption = L"packagedir";

KivBasResult Normalise(KivBasStringView folder, KivBasString& normal) {
  KIV_TRY(KivBasGetFullPath(folder, normal));
  normal.TrimRight(kKivBasPathSeparators);
  return BAS_OK;
}

}  // namespace

KivBasResult KivSetupSelfUpdate::Run() {
  AnnounceStart(kEventSelfUpdateStarted);
  KivSetupSelfUpdateResult answer;
  answer.result = Update(answer);
  KIV_TRACE_IF_FAILED(logger_, kError, answer.result);
  if (answer.continue_state != KivSetupContinueState::kContinue)
    KIV_TRACE_IF_FAILED(logger_, kError, variables().SetBool(svSelfUpdate, true));
  answer.canceled = IsCanceled();

  KivBasVariant body;
  KIV_TRY_TRACED(logger_, SetupJsonBuildSelfUpdateFinished(answer, body));
  KIV_TRY(AnnounceEnd(kEventSelfUpdateFinished, body));
  return answer.result;
}

KivBasResult KivSetupSelfUpdate::Update(KivSetupSelfUpdateResult& answer) const {
  KivBasStringVector names, updated;
  KIV_TRY(MakeList({kBootstrapComponent, kEngineComponent}, names));
  KIV_TRY(components_.UpdateComponents(names, kSetupProduct, &updated));
  KivBasString engine_folder, program_folder;
  KIV_TRY(KivBasGetCallerModuleDirectory(engine_folder));
  KIV_TRY(SetupGetProgramFolder(program_folder));

  const bool other_engine = updated.Contains(kEngineComponent) || LiesElsewhere(kEngineComponent, engine_folder);
  const bool other_program =
      updated.Contains(kBootstrapComponent) || LiesElsewhere(kBootstrapComponent, program_folder);
  if (other_engine) KIV_TRY(VerifyIfDownloaded(kEngineComponent, kEngineFile));
  if (other_program) KIV_TRY(VerifyIfDownloaded(kBootstrapComponent, kSetupProgramName));

  if (other_engine) {
    answer.continue_state = KivSetupContinueState::kReloadEngine;
    KIV_TRY_TRACED(logger_, components_.GetComponentDirectory(kEngineComponent, engine_folder), kEngineComponent);
    KIV_TRY(answer.api_dll_dir.Assign(engine_folder));
  }
  if (other_program) {
    answer.continue_state = KivSetupContinueState::kStartSetup;
    KIV_TRY_TRACED(logger_, components_.GetComponentDirectory(kBootstrapComponent, program_folder),
                   kBootstrapComponent);
    KIV_TRY(KivBasPathCombine(program_folder, kSetupProgramName, answer.setup_exe_path));
    KIV_TRY(BuildCommandLine(engine_folder, answer.setup_exe_params));
  }
  return BAS_OK;
}

// The temporary folder is kept for whatever the setup goes on with. Were it only the bootstrap that refused a damaged
// or missing file, every later run would find it there again; after a failure here the folder is deleted.
KivBasResult KivSetupSelfUpdate::VerifyIfDownloaded(KivBasStringView component, KivBasStringView file_name) const {
  KivSetupComponentSource source{};
  KIV_TRY(components_.GetSource(component, source));
  if (source != KivSetupComponentSource::kTempUnpack) return BAS_OK;
  KivBasString path;
  KIV_TRY(variables().GetPath(svTempUnpackDir, file_name, path));
  KIV_TRY_TRACED(logger_, KivFmwVerifiedFile::Screen(path), path);
  return BAS_OK;
}

// Another spelling of the same folder must not count, or the setup would start itself for ever. A folder that cannot
// be told counts as the running one: the setup then goes on as it is.
bool KivSetupSelfUpdate::LiesElsewhere(KivBasStringView component, KivBasStringView running_folder) const {
  bool elsewhere = false;
  KIV_TRACE_IF_FAILED(logger_, kError, CompareFolders(component, running_folder, elsewhere), component);
  return elsewhere;
}

KivBasResult KivSetupSelfUpdate::CompareFolders(KivBasStringView component, KivBasStringView running_folder,
                                                bool& elsewhere) const {
  KivBasString folder, running;
  KIV_TRY(components_.GetComponentDirectory(component, folder));
  KIV_TRY(Normalise(folder, folder));
  KIV_TRY(Normalise(running_folder, running));
  elsewhere = !KivBasEqualsNoCase(folder, running);
  return BAS_OK;
}

// The new program gets our options, the engine that it must load, and our package.
KivBasResult KivSetupSelfUpdate::BuildCommandLine(KivBasStringView engine_folder, KivBasString& command_line) const {
  KivBasString text;
  KIV_TRY_TRACED(logger_, variables().GetString(svCommandLine, text), svCommandLine);
  KivBasOptionList options;
  KIV_TRY_TRACED(logger_, options.Parse(text), text);
  // An option that could not be written as it was read is refused rather than changed, or lost with those after it.
  for (const KivBasOption& option : options) {
    // Arguments without a name are not passed on.
    if (option.name.IsEmpty() || KivBasEqualsNoCase(option.name, kEngineFolderOption)) continue;
    KIV_TRY_TRACED(logger_, KivBasAppendOption(option.name, option.value, command_line), option.name, option.value);
  }
  KIV_TRY_TRACED(logger_, KivBasAppendOption(kEngineFolderOption, engine_folder, command_line), engine_folder);
  if (options.Find(kPackageFolderOption)) return BAS_OK;
  KIV_TRY_TRACED(logger_, variables().GetString(svInstallerStartDir, text), svInstallerStartDir);
  KIV_TRY_TRACED(logger_, KivBasAppendOption(kPackageFolderOption, text, command_line), text);
  return BAS_OK;
}
