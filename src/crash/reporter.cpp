#include "crash/reporter.h"

#include "base/guid.h"
#include "base/object/scope_guard.h"
#include "base/paths/path_parts.h"
#include "crash/answers.h"
#include "crash/crash_folder.h"
#include "crash/uploader.h"
#include "formats/packages/cabinet_writer.h"
#include "formats/trust/pe/version_resource.h"
#include "log/trace_failure.h"
#include "net/machineid/manager.h"
#include "system/files/attributes.h"
#include "system/files/delete.h"
#include "system/files/directory_enumerator.h"
#include "system/files/file_stream.h"
#include "system/files/text_files.h"
#include "system/process/module_lookup.h"

namespace {

constexpr KivBasStringView kExceptionFiles = L"*.exh";
constexpr KivBasStringView kMiniDumps = L"*_M.dmp";
constexpr KivBasStringView kFullDumps = L"*_F.dmp";

}  // namespace

KivBasResult KivSetupCrashReporter::Run(KivBasStringView host, uint32_t port) {
  KIV_TRACE_INFO(logger_, host);
  if (host.IsEmpty()) return BAS_OK;
  KIV_TRY_TRACED(logger_, GetProgramVersion());
  KivSetupCrashUploader uploader(logger_);
  KIV_TRY_TRACED(logger_, uploader.Initialize(host, port, version_));

  KIV_TRY_TRACED(logger_, GetCrashFolder());
  KivBasString exception_file;
  KIV_TRY_TRACED(logger_, FindNewestCrashFile(kExceptionFiles, exception_file));
  int32_t wish = KivSetupPreCheckAnswer::kSilence;
  KIV_TRY_TRACED(logger_, uploader.PreCheck(exception_file, wish));

  if (wish == KivSetupPreCheckAnswer::kMiniReport) {
    KIV_TRY(SendReport(uploader, exception_file, kMiniDumps));
  } else if (wish == KivSetupPreCheckAnswer::kFullReport) {
    KIV_TRY(SendReport(uploader, exception_file, kFullDumps));
  } else if (wish != KivSetupPreCheckAnswer::kNoReport) {
    KIV_TRACE_WARN(logger_, wish);
  }
  DeleteCrashFiles();
  KIV_TRACE_INFO(logger_);
  return BAS_OK;
}

KivBasResult KivSetupCrashReporter::GetProgramVersion() {
  KivBasString program;
  KIV_TRY(KivBasGetCallerModulePath(program));
  KivFmwFileVersion version;
  KIV_TRY(KivFmwGetFileVersion(program, version));
  return version_.Format(L"%d.%d.%d.%d", version.major, version.minor, version.build, version.revision);
}

KivBasResult KivSetupCrashReporter::GetCrashFolder() {
  KIV_TRY(KivFmwGetCrashFolder(crash_folder_));
  return KivBasDirectoryExists(crash_folder_);
}

KivBasResult KivSetupCrashReporter::GetComputerId(KivBasString& id) const {
  KivBasString hardware_id;
  KIV_TRY(KivCSCommonMachineIdManager(KivFmwMachineIdMode::kRead, logger_).GetMachineId(id, hardware_id));
  for (const size_t position : {20, 16, 12, 8}) KIV_TRY(id.Insert(position, L"-"));
  return BAS_OK;
}

KivBasResult KivSetupCrashReporter::FindNewestCrashFile(KivBasStringView pattern, KivBasString& path) const {
  uint64_t newest = 0;
  path.Clear();
  KIV_TRY(KivBasForEachDirectoryEntry(crash_folder_, pattern, KivBasEntryFilter::kFiles,
                                      [&](const KivBasDirectoryEntry& entry) {
                                        if (entry.GetLastWriteTime() <= newest) return BAS_OK;
                                        newest = entry.GetLastWriteTime();
                                        return entry.GetFullPath(path);
                                      }));
  return path.IsEmpty() ? BAS_E_FILE_NOT_FOUND : BAS_OK;
}

KivBasResult KivSetupCrashReporter::SendReport(KivSetupCrashUploader& uploader, KivBasStringView exception_file,
                                               KivBasStringView dump_pattern) const {
  KivBasString dump, cabinet;
  KIV_TRY_TRACED(logger_, FindNewestCrashFile(dump_pattern, dump), dump_pattern);
  KIV_TRY_TRACED(logger_, BuildReportCabinet(exception_file, dump, cabinet));
  // No later run would send this cabinet: each packs its own.
  const KivBasScopeGuard remove([&] { KIV_TRACE_IF_FAILED(logger_, kError, KivBasDeleteFile(cabinet), cabinet); });
  KivBasStringVector files;
  KIV_TRY(files.PushBack(cabinet));
  KIV_TRY_TRACED(logger_, uploader.Upload(files));
  return BAS_OK;
}

KivBasResult KivSetupCrashReporter::MakeCabinetPath(KivBasStringView computer_id, KivBasString& path) const {
  KivBasGuid guid;
  KIV_TRY(KivBasGuid::Create(guid));
  KivBasString name;
  KIV_TRY(guid.ToString(name));
  KIV_TRY(name.AppendFormat(L"[%s].cab", computer_id));
  return KivBasPathCombine(crash_folder_, name, path);
}

KivBasResult KivSetupCrashReporter::WriteReportText(KivBasStringView computer_id, KivBasString& path) const {
  KIV_TRY(KivBasPathChangeExtensionToString(L".txt", path));
  KivBasString text;
  KIV_TRY(text.Format(L"KIV Version: %s\nComputer ID: %s\n", version_, computer_id));
  return KivBasWriteTextFile(path, text);
}

KivBasResult KivSetupCrashReporter::BuildReportCabinet(KivBasStringView exception_file, KivBasStringView dump,
                                                       KivBasString& path) const {
  KivBasString computer_id, text_file;
  KIV_TRY_TRACED(logger_, GetComputerId(computer_id));
  KIV_TRY(MakeCabinetPath(computer_id, path));
  KIV_TRY(text_file.Assign(path));
  KIV_TRY_TRACED(logger_, WriteReportText(computer_id, text_file));
  const KivBasScopeGuard remove([&] { KIV_TRACE_IF_FAILED(logger_, kWarn, KivBasDeleteFile(text_file), text_file); });

  KivBasRefPtr<KivCabinetWriter> cabinet;
  KIV_TRY(CreateCabinetWriter(logger_, cabinet));
  for (const KivBasStringView file : {exception_file, dump, KivBasStringView(text_file)}) {
    // The writer would leave out a file that it cannot read, and call that a success.
    KIV_TRY_TRACED(logger_, KivBasFileStream().OpenForReading(file), file);
    KIV_TRY_TRACED(logger_, cabinet->AddFile(file, KivBasPathFileNameOf(file)), file);
    KIV_TRACE_INFO(logger_, file);
  }
  return cabinet->Build(path);
}

void KivSetupCrashReporter::DeleteCrashFiles() const {
  for (const KivBasStringView pattern : {kExceptionFiles, kMiniDumps, kFullDumps}) {
    const KivBasResult result = KivBasDeleteFilesByPattern(crash_folder_, pattern, KivBasDeleteFlags::kClearAttributes);
    KIV_TRACE_INFO(logger_, crash_folder_, pattern, result);
  }
}
