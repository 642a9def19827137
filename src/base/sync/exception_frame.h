#pragma once

#include <cstdint>

#include "base/native/windows.h"

// The exit code of a process that an unhandled exception has ended.
inline constexpr uint32_t kUnhandledExceptionExitCode = 0xFFFFFFFF;

// The code under which Windows and its tools know an exception thrown by C++.
inline constexpr uint32_t kLanguageExceptionCode = 0xE06D7363;

enum class KivBasTranslation { kNone, kInPageErrors, kAll };

// Stands in for the __try that the compiler lacks. While it lives on a thread's stack, a hardware exception that no
// inner frame handles is either thrown as an object of hw_exception.h or given to BasLastChanceFilter.
class KivBasExceptionFrame {
 public:
  explicit KivBasExceptionFrame(KivBasTranslation translation);
  KivBasExceptionFrame(const KivBasExceptionFrame&) = delete;
  KivBasExceptionFrame& operator=(const KivBasExceptionFrame&) = delete;
  ~KivBasExceptionFrame();

 private:
  using Handler = EXCEPTION_DISPOSITION (*)(EXCEPTION_RECORD*, KivBasExceptionFrame*, CONTEXT*, void*);

  static EXCEPTION_DISPOSITION OnException(EXCEPTION_RECORD* record, KivBasExceptionFrame* frame, CONTEXT* context,
                                           void* dispatcher);
  [[noreturn, gnu::fastcall]] static void Throw(KivBasExceptionFrame* frame);

  bool Translates(const EXCEPTION_RECORD& record, const CONTEXT& context) const;
  void ResumeByThrowing(const EXCEPTION_RECORD& record, CONTEXT& context);

  // The system reads these two as one link of the thread's chain of handlers.
  decltype(NT_TIB::ExceptionList) outer_;
  Handler handler_ = OnException;

  KivBasTranslation translation_;
  EXCEPTION_RECORD record_{};
  CONTEXT context_{};
};

// The answer of the system's unhandled-exception filter, or of BasThreadExceptionFilter without kernel32. The
// system's filter calls the process's top-level filter, where a program's crash handler sits while it runs.
LONG BasLastChanceFilter(EXCEPTION_POINTERS* pointers);

// Leaves the exception to a debugger when there is one, and otherwise asks for the process to end.
LONG BasThreadExceptionFilter(EXCEPTION_POINTERS* pointers);

// For an exception that cannot be continued: shows it to BasLastChanceFilter, then ends the process.
[[noreturn]] void BasEndProcessForException(EXCEPTION_POINTERS pointers);

// The same for a C++ exception, which has no record of its own: it is reported at the caller, as
// kLanguageExceptionCode.
[[noreturn]] void BasEndProcessForLanguageException();

// Every module's terminate handler. A translated hardware exception is reported as the fault that it stands for.
[[noreturn]] void BasEndProcessForUncaughtException();
