#pragma once

#include <atomic>
#include <cstdlib>

#include "base/native/windows.h"
#include "base/text/string.h"

// While it lives, a crash on any thread is dumped by an outside tool, and the setup is started to report it. A program
// keeps one in its entry function, from the moment that the framework has started.
class KivFmwCrashHandler {
 public:
  // "crash_dir" names the folder of the tool and the setup, which is otherwise the program's own. With "crash", the
  // process is the reporter itself and is never reported in turn.
  explicit KivFmwCrashHandler(KivBasStringView command_line);
  KivFmwCrashHandler(const KivFmwCrashHandler&) = delete;
  KivFmwCrashHandler& operator=(const KivFmwCrashHandler&) = delete;
  ~KivFmwCrashHandler();

 private:
  static LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers);
  static LONG WINAPI OnAnyException(EXCEPTION_POINTERS* pointers);
  static void OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t);

  KivBasResult InitDirectory();
  KivBasResult ReadOptions(KivBasStringView command_line);
  void Install();
  void OnCrash(EXCEPTION_POINTERS* pointers);
  void NoteCrash(const EXCEPTION_RECORD& exception) const;

  KivBasString crash_folder_;
  KivBasString tool_folder_;
  KivBasString framework_folder_;
  bool crash_mode_ = false;
  std::atomic<bool> heap_corruption_handled_ = false;
  std::atomic<uint32_t> dumping_thread_ = 0;
  LPTOP_LEVEL_EXCEPTION_FILTER previous_filter_ = nullptr;
  _invalid_parameter_handler previous_parameter_handler_ = nullptr;
  void* vectored_handler_ = nullptr;
};
