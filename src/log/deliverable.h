#pragma once

#include "base/result.h"
#include "base/text/string.h"

// What a log does with a file, or a folder below the user's application data, that is a link. An elevated process
// refuses them: it would create and open up files wherever the user pointed.
enum class KivLogLinks { kFollow, kRefuse };

// The folder of the setup logs, below the user's local application data.
inline constexpr KivBasStringView kLogSetupFolderName = L"KivSetupLog";

// The text of a configuration that sends every record to one file.
#define KIV_LOG_FILE_CONFIGURATION(appender, file_name) \
  L"[root]\n" \
  L"AddAppenders = " appender L"\n" \
  L"Severity = All\n" \
  L"DisableDefaultAppenders = yes\n" \
  L"\n" \
  L"[" appender L"]\n" \
  L"Type = Appender\n" \
  L"AppenderType = File\n" \
  L"Size = 1024000\n" \
  L"FileCount = 5\n" \
  L"FileName = " file_name L"\n"

extern const wchar_t kLogSetupPublicConfiguration[];
extern const wchar_t kLogSetupPrivateConfiguration[];

// What sets one deliverable's log apart from the others'. The defaults write setup.log and setup_pub.log.
struct KivLogDeliverable {
  // Appends the hidden form of a message to `out`. Called by any thread that logs.
  using HideFunction = KivBasResult (*)(const KivBasString& message, KivBasString& out);

  const wchar_t* component_name = L"SETUP";
  const wchar_t* public_configuration = kLogSetupPublicConfiguration;
  const wchar_t* private_configuration = kLogSetupPrivateConfiguration;
  KivLogLinks links = KivLogLinks::kFollow;

  // Runs when the root logger starts, which fails if this does. It must not ask for a logger. The line that it leaves
  // is carried by every record of typed values.
  KivBasResult (*on_root_start)(KivBasString& session_line) = nullptr;
  HideFunction seal = nullptr;     // KivLogScrambleMode::kSealed
  HideFunction encrypt = nullptr;  // KivLogScrambleMode::kSessionEncrypted
};

// Switches logging on for this module. Its start-up calls this once, after the framework has started and before there
// are other threads. No file is touched until the first logger is asked for, and the logs close when the module ends.
void LogStart(const KivLogDeliverable& deliverable = {});

// The init hook of a library that logs with the defaults: the framework and the module lock, then LogStart.
KivBasResult LogModuleInitHook();

bool LogIsStarted();
const KivLogDeliverable& LogGetDeliverable();
