#include "crash/dump_tools.h"

#include "base/command_line_writer.h"
#include "base/format/format.h"
#include "base/paths/path_buffer.h"
#include "base/paths/path_combine.h"
#include "crash/native_process.h"
#include "formats/trust/verified_file.h"

namespace {

constexpr KivBasStringView kDumpToolName = L"kivntdumpx.exe";
constexpr KivBasStringView kSecondDumpToolName = L"kivdumpx.exe";
constexpr KivBasStringView kSetupName = L"kivsetupx.exe";
constexpr uint32_t kOwnToolTimeoutMs = 45'000;
constexpr uint32_t kFrameworkToolTimeoutMs = 300'000;

void WaitForTool(const KivBasHandle& tool, const KivFmwCrashRecord& record, uint32_t timeout_ms) {
  const HANDLE handles[] = {tool.Get(), record.event};
  WaitForMultipleObjects(record.event ? 2 : 1, handles, FALSE, timeout_ms);
}

KivBasResult OpenVerified(KivBasStringView folder, KivBasStringView name, KivFmwVerifiedFile& program) {
  if (folder.IsEmpty()) return BAS_E_PATH_NOT_FOUND;
  KivBasString path;
  KIV_TRY(KivBasPathCombine(folder, name, path));
  return program.Open(path);
}

KivBasResult AppendFrameworkPath(KivBasStringView folder, KivBasStringView name, KivBasPathBuffer& path) {
  if (folder.IsEmpty()) return BAS_E_PATH_NOT_FOUND;
  return path.Append(folder, folder.EndsWith(L"\\") ? L"" : L"\\", name);
}

KivBasResult FormatFrameworkLine(KivBasStringView program, const KivFmwCrashRecord& record, KivBasPathBuffer& line) {
  return KivBasFormatToBuffer(line, L"%s -p 0x%x -c 0x%x 0x%p -e 0x%p -D setup",
                              {program, record.process_id, record.thread_id, record.pointers, record.event});
}

// Suspended, for the caller to resume.
KivBasResult StartHidden(const wchar_t* application, wchar_t* command_line, uint32_t flags, KivBasHandle& process,
                         KivBasHandle& thread) {
  wchar_t desktop[] = L"Winsta0\\Default";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(application, command_line, nullptr, nullptr, TRUE, BELOW_NORMAL_PRIORITY_CLASS | flags, nullptr,
                      nullptr, &startup, &started))
    return KivBasLastError();
  thread.Reset(started.hThread);
  process.Reset(started.hProcess);
  return BAS_OK;
}

KivBasResult RunOwnTool(const KivFmwCrashRecord& record, KivBasStringView tool_folder, KivBasStringView crash_folder) {
  KivBasString line;
  KIV_TRY(line.Format(LR"( -p %d -c %d 0x%p -e 0x%p -D setup -d)", record.process_id, record.thread_id, record.pointers,
                      record.event));
  KIV_TRY(KivBasAppendArgument(crash_folder, line));
  KivFmwVerifiedFile program;
  KIV_TRY(OpenVerified(tool_folder, kDumpToolName, program));
  KivBasHandle tool, thread;
  KIV_TRY(KivBasNtCreateSuspendedProcess(program.path(), line, tool, thread));
  KIV_TRY(program.ResumeIfJudged(tool.Get(), thread.Get()));
  WaitForTool(tool, record, kOwnToolTimeoutMs);
  return BAS_OK;
}

KivBasResult StartReporter(KivBasStringView tool_folder) {
  KivFmwVerifiedFile program;
  KIV_TRY(OpenVerified(tool_folder, kSetupName, program));
  KivBasPathBuffer line;
  KIV_TRY(line.Append(L'"', program.path(), L"\" /crash"));
  KivBasHandle reporter, thread;
  KIV_TRY(StartHidden(program.path().CStr(), line.Data(), CREATE_SUSPENDED, reporter, thread));
  return program.ResumeIfJudged(reporter.Get(), thread.Get());
}

KivBasResult RunNativeTool(const KivFmwCrashRecord& record, KivBasStringView framework_folder) {
  KivBasPathBuffer line, image;
  KIV_TRY(FormatFrameworkLine(L".", record, line));
  KIV_TRY(image.Assign(L"\\??\\"));
  KIV_TRY(AppendFrameworkPath(framework_folder, kDumpToolName, image));
  KivBasHandle tool;
  KIV_TRY(KivBasNtCreateProcessWithoutHeap(image, line, tool));
  WaitForTool(tool, record, kFrameworkToolTimeoutMs);
  return BAS_OK;
}

KivBasResult RunSecondTool(const KivFmwCrashRecord& record, KivBasStringView framework_folder) {
  KivBasPathBuffer line, application;
  KIV_TRY(FormatFrameworkLine(kSecondDumpToolName, record, line));
  KIV_TRY(line.AppendChar(L' '));
  KIV_TRY(AppendFrameworkPath(framework_folder, kSecondDumpToolName, application));
  KivBasHandle tool, thread;
  KIV_TRY(StartHidden(application.CStr(), line.Data(), 0, tool, thread));
  WaitForTool(tool, record, kFrameworkToolTimeoutMs);
  return BAS_OK;
}

}  // namespace

bool KivFmwLaunchDumpTool(const KivFmwCrashRecord& record, KivBasStringView tool_folder,
                          KivBasStringView crash_folder) {
  return Succeeded(RunOwnTool(record, tool_folder, crash_folder));
}

void KivFmwStartCrashReporter(KivBasStringView tool_folder) { (void)StartReporter(tool_folder); }

bool KivFmwLaunchDumpToolNative(const KivFmwCrashRecord& record, KivBasStringView framework_folder) {
  return Succeeded(RunNativeTool(record, framework_folder));
}

bool KivFmwLaunchDumpToolWin32(const KivFmwCrashRecord& record, KivBasStringView framework_folder) {
  return Succeeded(RunSecondTool(record, framework_folder));
}
