#include "crash/handler.h"

#include "api/worker/command_line.h"
#include "base/native/handle.h"
#include "base/option_list.h"
#include "crash/crash_folder.h"
#include "crash/dump_tools.h"
#include "log/trace.h"
#include "modules/loader.h"
#include "system/files/directories.h"
#include "system/process/module_lookup.h"

namespace {

constexpr DWORD kHeapCorruption = 0xC0000374;
constexpr DWORD kInvalidRuntimeParameter = 0xC0000417;

// The system's callbacks carry no context.
std::atomic<KivFmwCrashHandler*> installed_handler = nullptr;

KivBasHandle CreateInheritableEvent() {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return KivBasHandle(CreateEventW(&inheritable, /*bManualReset=*/TRUE, FALSE, nullptr));
}

KivFmwCrashRecord RecordOf(EXCEPTION_POINTERS* pointers, const KivBasHandle& event) {
  return {GetCurrentProcessId(), GetCurrentThreadId(), pointers, event.Get()};
}

}  // namespace

KivFmwCrashHandler::KivFmwCrashHandler(KivBasStringView command_line) {
  (void)InitDirectory();
  (void)ReadOptions(command_line);
  (void)KivFmwModuleLoader::GetModuleDirectory({.component = L"Framework", .version = L"0"}, framework_folder_);
  Install();
}

KivFmwCrashHandler::~KivFmwCrashHandler() {
  _set_invalid_parameter_handler(previous_parameter_handler_);
  SetUnhandledExceptionFilter(previous_filter_);
  installed_handler = nullptr;
  if (vectored_handler_) RemoveVectoredExceptionHandler(vectored_handler_);
}

KivBasResult KivFmwCrashHandler::InitDirectory() {
  KIV_TRY(KivFmwGetCrashFolder(crash_folder_));
  return KivBasCreateDirectoryTree(crash_folder_);
}

KivBasResult KivFmwCrashHandler::ReadOptions(KivBasStringView command_line) {
  KivBasOptionList options;
  KIV_TRY(options.Parse(command_line));
  crash_mode_ = options.Find(L"crash") != nullptr;
  if (const KivBasOption* folder = options.Find(kWorkerCrashDirOption)) KIV_TRY(tool_folder_.Assign(folder->value));
  return tool_folder_.IsEmpty() ? KivBasGetCallerModuleDirectory(tool_folder_) : BAS_OK;
}

void KivFmwCrashHandler::Install() {
  installed_handler = this;
  previous_filter_ = SetUnhandledExceptionFilter(OnUnhandledException);
  vectored_handler_ = AddVectoredExceptionHandler(/*First=*/1, OnAnyException);
  previous_parameter_handler_ = _set_invalid_parameter_handler(OnInvalidParameter);
}

void KivFmwCrashHandler::OnCrash(EXCEPTION_POINTERS* pointers) {
  // A fault in the lines below comes back here, and then just ends the process.
  if (dumping_thread_.exchange(GetCurrentThreadId()) == GetCurrentThreadId()) return;
  const KivBasHandle event = CreateInheritableEvent();
  const KivFmwCrashRecord record = RecordOf(pointers, event);
  const bool dumped = !crash_mode_ && KivFmwLaunchDumpTool(record, tool_folder_, crash_folder_);
  if (!dumped) KivFmwLaunchDumpToolWin32(record, framework_folder_);
  // Only once the dump is taken, as the log may be what crashed; and before the report, which takes the log along.
  NoteCrash(*pointers->ExceptionRecord);
  if (dumped) KivFmwStartCrashReporter(tool_folder_);
  dumping_thread_ = 0;
}

// The module in which the fault lies, such as a product's, and the folder that the report goes to.
void KivFmwCrashHandler::NoteCrash(const EXCEPTION_RECORD& exception) const {
  KivBasString module;
  if (Failed(KivBasGetModulePathByAddress(exception.ExceptionAddress, module))) (void)module.Assign(L"no module");
  KIV_TRACE_FATAL(KivNamedLogger(L".CRASH"), KivBasResult{exception.ExceptionCode}, exception.ExceptionAddress, module,
                  crash_folder_);
}

LONG WINAPI KivFmwCrashHandler::OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  KivFmwCrashHandler* handler = installed_handler;
  if (!handler) return EXCEPTION_CONTINUE_SEARCH;
  handler->OnCrash(pointers);
  return handler->previous_filter_ ? handler->previous_filter_(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

// Windows ends a process with a corrupt heap without asking the filter.
LONG WINAPI KivFmwCrashHandler::OnAnyException(EXCEPTION_POINTERS* pointers) {
  KivFmwCrashHandler* handler = installed_handler;
  const EXCEPTION_RECORD& exception = *pointers->ExceptionRecord;
  if (handler && exception.ExceptionCode == kHeapCorruption && (exception.ExceptionFlags & EXCEPTION_NONCONTINUABLE) &&
      !handler->heap_corruption_handled_.exchange(true)) {
    const KivBasHandle event = CreateInheritableEvent();
    KivFmwLaunchDumpToolNative(RecordOf(pointers, event), handler->framework_folder_);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

void KivFmwCrashHandler::OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  context.Eip = reinterpret_cast<DWORD>(__builtin_return_address(0));
  context.Ebp = context.Esp = reinterpret_cast<DWORD>(__builtin_frame_address(0));
  EXCEPTION_RECORD record{};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  record.ExceptionAddress = __builtin_return_address(0);
  EXCEPTION_POINTERS pointers{&record, &context};
  OnUnhandledException(&pointers);
  TerminateProcess(GetCurrentProcess(), kInvalidRuntimeParameter);
}
