#include "log/deliverable.h"

#include "log/core/context/setup_context.h"
#include "system/folders/known_folders.h"
#include "system/startup/library_search.h"
#include "system/startup/module_entry.h"

const wchar_t kLogSetupPublicConfiguration[] = KIV_LOG_FILE_CONFIGURATION("setupPublicFileAppender", "setup_pub.log");
const wchar_t kLogSetupPrivateConfiguration[] = KIV_LOG_FILE_CONFIGURATION("setupFileAppender", "setup.log");

namespace {

constinit KivLogDeliverable own_deliverable;
constinit bool started = false;

struct ExitStep {
  ~ExitStep() {
    started = false;
    KivSetupLogContextRef::ShutdownGlobal();
    KivSetupLogRef::ShutdownPublic();
    KivSetupLogRef::ShutdownPrivate();
  }
};

// The first of the module's statics after a program's restriction of the library search, and so the last to end: all
// the others may trace until they are gone.
[[gnu::init_priority(kKivBasEarlyStaticPriority)]] ExitStep exit_step;

}  // namespace

void LogStart(const KivLogDeliverable& deliverable) {
  (void)KivBasKnownFolders::InitOnce();
  own_deliverable = deliverable;
  started = true;
}

KivBasResult LogModuleInitHook() {
  KIV_TRY(KivBasModuleInitHook());
  LogStart();
  return BAS_OK;
}

bool LogIsStarted() { return started; }

const KivLogDeliverable& LogGetDeliverable() { return own_deliverable; }
