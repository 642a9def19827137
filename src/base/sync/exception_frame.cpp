#include "base/sync/exception_frame.h"

#include <unwind.h>
#include <exception>

#include "base/native/kernel32_imports.h"
#include "base/native/ntdll.h"
#include "base/sync/hw_exception.h"

namespace {

[[noreturn]] void EndProcess() {
  ZwTerminateProcess(NtCurrentProcess(), static_cast<NTSTATUS>(kUnhandledExceptionExitCode));
  __builtin_trap();
}

// Enters the function in EAX as if the instruction before the address in EDX had called it.
[[gnu::naked]] void CallFromFault() { asm("pushl %edx; jmp *%eax"); }

// The unwinder looks one byte before a return address, which makes this one stand for the faulting instruction.
DWORD ReturnAddressFor(const CONTEXT& context) { return context.Eip + 1; }

}  // namespace

KivBasExceptionFrame::KivBasExceptionFrame(KivBasTranslation translation)
    : outer_(BasCurrentTeb()->NtTib.ExceptionList), translation_(translation) {
  BasCurrentTeb()->NtTib.ExceptionList = reinterpret_cast<decltype(outer_)>(this);
}

KivBasExceptionFrame::~KivBasExceptionFrame() { BasCurrentTeb()->NtTib.ExceptionList = outer_; }

EXCEPTION_DISPOSITION KivBasExceptionFrame::OnException(EXCEPTION_RECORD* record, KivBasExceptionFrame* frame,
                                                        CONTEXT* context, void* /*dispatcher*/) {
  if (record->ExceptionFlags & EXCEPTION_UNWIND) return ExceptionContinueSearch;
  if (frame->Translates(*record, *context)) {
    frame->ResumeByThrowing(*record, *context);
    return ExceptionContinueExecution;
  }

  EXCEPTION_POINTERS pointers{record, context};
  const LONG answer = BasLastChanceFilter(&pointers);
  if (answer == EXCEPTION_EXECUTE_HANDLER) EndProcess();
  return answer == EXCEPTION_CONTINUE_EXECUTION ? ExceptionContinueExecution : ExceptionContinueSearch;
}

bool KivBasExceptionFrame::Translates(const EXCEPTION_RECORD& record, const CONTEXT& context) const {
  const bool in_page_error = static_cast<NTSTATUS>(record.ExceptionCode) == STATUS_IN_PAGE_ERROR;
  const bool wanted =
      translation_ == KivBasTranslation::kAll || (translation_ == KivBasTranslation::kInPageErrors && in_page_error);
  if (!wanted || (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE)) return false;

  // Nothing can be thrown out of code that has no unwind tables, such as the system's.
  return _Unwind_FindEnclosingFunction(reinterpret_cast<void*>(ReturnAddressFor(context))) != nullptr;
}

// A throw from the handler itself would have to cross the system's dispatcher, so the thread throws once it has
// resumed.
void KivBasExceptionFrame::ResumeByThrowing(const EXCEPTION_RECORD& record, CONTEXT& context) {
  record_ = record;
  context_ = context;
  context.Eax = reinterpret_cast<DWORD>(&Throw);
  context.Ecx = reinterpret_cast<DWORD>(this);
  context.Edx = ReturnAddressFor(context);
  context.Eip = reinterpret_cast<DWORD>(&CallFromFault);
}

[[gnu::fastcall]] void KivBasExceptionFrame::Throw(KivBasExceptionFrame* frame) {
  BasTranslateHwException(frame->record_.ExceptionCode, {&frame->record_, &frame->context_});
}

LONG BasLastChanceFilter(EXCEPTION_POINTERS* pointers) {
  const auto system_filter = BasKernel32().UnhandledExceptionFilter;
  return system_filter ? system_filter(pointers) : BasThreadExceptionFilter(pointers);
}

LONG BasThreadExceptionFilter(EXCEPTION_POINTERS* /*pointers*/) {
  return BasCurrentPeb()->BeingDebugged ? EXCEPTION_CONTINUE_SEARCH : EXCEPTION_EXECUTE_HANDLER;
}

void BasEndProcessForException(EXCEPTION_POINTERS pointers) {
  pointers.ExceptionRecord->ExceptionFlags |= EXCEPTION_NONCONTINUABLE;
  if (BasLastChanceFilter(&pointers) == EXCEPTION_CONTINUE_SEARCH && IsDebuggerPresent()) DebugBreak();
  EndProcess();
}

void BasEndProcessForLanguageException() {
  CONTEXT context{};
  RtlCaptureContext(&context);
  EXCEPTION_RECORD record{};
  record.ExceptionCode = kLanguageExceptionCode;
  record.ExceptionAddress = __builtin_return_address(0);
  // RtlCaptureContext reads its caller's frame pointer; asking for the frame's address makes the compiler keep one.
  asm volatile("" : : "r"(__builtin_frame_address(0)));
  BasEndProcessForException({&record, &context});
}

void BasEndProcessForUncaughtException() {
  try {
    if (const std::exception_ptr uncaught = std::current_exception()) std::rethrow_exception(uncaught);
  } catch (KivBasSyncThreadHwException& fault) {
    BasEndProcessForException(fault.GetExceptionPointers());
  } catch (...) {
    BasEndProcessForLanguageException();
  }
  BasEndProcessForLanguageException();
}
