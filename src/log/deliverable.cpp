#include "log/deliverable.h"

#include "log/core/context/setup_context.h"
#include "system/folders/known_folders.h"

const wchar_t kLogSetupPublicConfiguration[] =
    L"[root]\n"
    L"AddAppenders = setupPublicFileAppender\n"
    L"Severity = All\n"
    L"DisableDefaultAppenders = yes\n"
    L"\n"
    L"[setupPublicFileAppender]\n"
    L"Type = Appender\n"
    L"AppenderType = File\n"
    L"Size = 1024000\n"
    L"FileCount = 5\n"
    L"FileName = setup_pub.log\n";

const wchar_t kLogSetupPrivateConfiguration[] =
    L"[root]\n"
    L"AddAppenders = setupFileAppender\n"
    L"Severity = All\n"
    L"DisableDefaultAppenders = yes\n"
    L"\n"
    L"[setupFileAppender]\n"
    L"Type = Appender\n"
    L"AppenderType = File\n"
    L"Size = 1024000\n"
    L"FileCount = 5\n"
    L"FileName = setup.log\n";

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

// The first of the module's statics, and so the last to end: all the others may trace until they are gone.
[[gnu::init_priority(101)]] ExitStep exit_step;

}  // namespace

void LogStart(const KivLogDeliverable& deliverable) {
  (void)KivBasKnownFolders::InitOnce();
  own_deliverable = deliverable;
  started = true;
}

bool LogIsStarted() { return started; }

const KivLogDeliverable& LogGetDeliverable() { return own_deliverable; }
