#pragma once

#include "base/native/windows.h"
#include "base/text/string.h"

// The launches of the outside programs that dump a crashed process. Each waits until its tool sets the event or ends,
// and answers whether the tool started. Nothing here traces: the log may be what crashed.

struct KivFmwCrashRecord {
  uint32_t process_id = 0;
  uint32_t thread_id = 0;
  EXCEPTION_POINTERS* pointers = nullptr;
  HANDLE event = nullptr;  // May be missing.
};

// The usual launch, and after it the setup of the same folder, which sends the report. Both programs must be signed,
// since that folder may hold downloaded files.
bool KivFmwLaunchDumpTool(const KivFmwCrashRecord& record, KivBasStringView tool_folder, KivBasStringView crash_folder);
void KivFmwStartCrashReporter(KivBasStringView tool_folder);

// The tools of an installed framework; an empty folder starts nothing. The native launch takes no heap memory.
bool KivFmwLaunchDumpToolNative(const KivFmwCrashRecord& record, KivBasStringView framework_folder);
bool KivFmwLaunchDumpToolWin32(const KivFmwCrashRecord& record, KivBasStringView framework_folder);
