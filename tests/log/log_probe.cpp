// Logs as a deliverable does. The first argument names what to do.
//
//   interface [reload]   loads lnglog.cfg from where the interface looks for it and prints the result; with "reload" it
//                        then says "ready", waits for a line and applies the files that have changed

#include <cstdio>
#include <string>

#include "base/paths/path_combine.h"
#include "log/core/context/instance.h"
#include "log/core/context/setup_context.h"
#include "log/deliverable.h"
#include "log/files/folders.h"
#include "log/trace.h"
#include "system/startup/base_init.h"

namespace {

struct TracesAtExit {
  ~TracesAtExit() { KIV_TRACE_INFO(logger, L"at exit"); }
  KivNamedLogger logger;
} traces_at_exit;

void TraceSamples() {
  const KivNamedLogger logger(L".PROBE");
  KIV_TRACE_ERROR(logger, 42u, L"C:\\a'b", BAS_E_INVALID_DATA);
  KIV_TRACE_DEBUG(logger);
  KIV_TRACE_WARN(KivNamedLogger(L"Plain"), L"two\nlines \u20ac \U0001F600", "narrow \xE2\x82\xAC");
  traces_at_exit.logger = KivNamedLogger(L"");
}

// Says when it is ready, and waits for a line of input so that several probes write at the same time.
void TraceNumbers(int count) {
  const KivNamedLogger logger(L".PROBE");
  puts("ready");
  fflush(stdout);
  getchar();
  for (int i = 0; i < count; ++i) KIV_TRACE_INFO(logger, i);
}

KivBasResult AppendTagged(wchar_t letter, const KivBasString& message, KivBasString& out) {
  return out.Append(letter, L'<', message, L'>');
}

KivBasResult TraceSealed() {
  LogStart({.on_root_start = [](KivBasString& line) { return puts("root started"), line.Assign(L"session"); },
            .seal = [](auto& message, auto& out) { return AppendTagged(L'b', message, out); },
            .encrypt = [](auto& message, auto& out) { return AppendTagged(L'd', message, out); }});
  for (const auto mode : {KivLogScrambleMode::kSealed, KivLogScrambleMode::kSessionEncrypted}) {
    KIV_TRY(LogTrace(nullptr, 1, KivLogLevel::kInfo, mode, KivNamedLogger(L".PROBE").get(), {.text = L"secret"}));
  }
  return BAS_OK;
}

// What the interface's translations do at their start (src/ui/lng/lng_core.cpp), followed by records.
KivBasResult ConfigureAsTheInterface(bool reload) {
  KivBasString path;
  KIV_TRY(LogGetPrivlogSearchFolder(path));
  KIV_TRY(KivBasPathAppendComponent(L"lnglog.cfg", path));
  KivLogInstance instance;
  KIV_TRY(instance.Initialize());
  printf("%08x\n", ToUnsigned(instance.LoadConfigurationFile(path)));
  KivLogger* logger = nullptr;
  KIV_TRY(instance.repository().GetLogger(L"PROBE", 0, logger));
  KIV_TRACE_INFO(KivNamedLogger(logger), L"configured");
  if (reload) {
    puts("ready");
    fflush(stdout);
    getchar();
    instance.repository().ReloadChangedConfigurations();
    KIV_TRACE_INFO(KivNamedLogger(logger), L"reloaded");
  }
  return BAS_OK;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  if (Failed(BasFrameworkInit()) || count < 2) return 1;
  const std::wstring command = arguments[1];
  if (command == L"sealed") return ToSigned(TraceSealed());

  KivLogDeliverable deliverable;
  if (const wchar_t* configuration = _wgetenv(L"CONFIGURATION")) deliverable.private_configuration = configuration;
  if (command == L"elevated") {
    deliverable.component_name = L"WORKER";
    deliverable.links = KivLogLinks::kRefuse;
  }
  if (command != L"unstarted") LogStart(deliverable);

  if (command == L"interface") return ToSigned(ConfigureAsTheInterface(count > 2));
  if (command == L"numbers") {
    TraceNumbers(std::stoi(arguments[2]));
  } else {
    TraceSamples();
  }
  return 0;
}
