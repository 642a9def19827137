#pragma once

#include "base/text/string.h"
#include "system/process/process.h"

class KivBasEvent;
class KivBasSecurityDescriptor;

// Start options. All other bits are passed on as creation flags.
inline constexpr uint32_t KIV_START_RESTRICTED_TOKEN = 0x20;
inline constexpr uint32_t KIV_START_LOW_INTEGRITY = 0x40;  // Ignored by systems without integrity levels.

// What to start, for designated initialisers: {.application = path, .command_line = L" /quiet"}.
struct KivBasStartRequest {
  // Without one, the system takes the program from the command line.
  KivBasStringView application = {};
  // Text that begins with a blank follows the quoted application. Any other text is the whole command line.
  KivBasStringView command_line = {};
  // The caller's own when it is empty. A start with a reduced token uses neither this nor the descriptors.
  KivBasStringView directory = {};
  uint32_t options = 0;
  KivBasSecurityDescriptor* process_security = nullptr;
  KivBasSecurityDescriptor* thread_security = nullptr;
};

// Starts programs as the calling user, on any thread, and never waits for them.
class KivBasProcessLauncher {
 public:
  // A failure leaves `process` as it was.
  static KivBasResult Start(const KivBasStartRequest& request, KivBasProcess& process);
};

// In a program that was started with a startup event, takes that event, so that no program that this one starts
// inherits it or finds its variable. Leaves the event empty when none was passed.
KivBasResult KivBasTakeStartupEvent(KivBasEvent& event);

// Composes the command line as KivBasStartRequest describes. Nothing is escaped.
KivBasResult KivBasAppendQuotedArgument(KivBasStringView application, KivBasStringView arguments,
                                        KivBasString& command_line);

// Makes the startup event's variable the last entry of the block, in place of an earlier one.
KivBasResult KivBasBuildChildEnvironment(KivBasStringView value, KivBasString& block);
