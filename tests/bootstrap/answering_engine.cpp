// An engine that answers "prepare" with the file answer.json beside it, after events that are not that answer, and adds
// each command to commands.txt there. Its interface's folders are those of folders.json, or else its own. With ends.txt
// there, it ends the process at "prepare" with the code that the file holds, as a program that kills it would.

#include "api/engine.h"
#include "api/json/engine_bodies.h"
#include "api/names.h"
#include "base/format/number_parser.h"
#include "system/files/text_files.h"
#include "system/process/module_lookup.h"
#include "system/startup/framework.h"
#include "system/startup/module_entry.h"

namespace {

const KivBasFrameworkStatics framework_statics;

class AnsweringEngine final : public KivSetupEngine {
 public:
  KivBasResult Initialize() override { return KivBasGetCallerModuleDirectory(folder_); }

  KivBasResult GetInfo(KivBasStringView, KivBasStringView, KivBasStringBuffer json) override {
    KivBasString path, folders;
    KIV_TRY(path.Concat(folder_, L"\\folders.json"));
    if (Succeeded(KivBasReadTextFile(path, folders))) return json.Assign(folders);
    return SetupJsonWriteUiFilesDirs(folder_, folder_, json);
  }

  KivBasResult RunCommand(KivBasStringView name, KivBasStringView, KivBasStringView) override {
    KivBasString path, commands, answer;
    KIV_TRY(path.Concat(folder_, L"\\commands.txt"));
    KIV_TRY(KivBasReadTextFile(path, commands));
    KIV_TRY(commands.Append(name));
    KIV_TRY(KivBasWriteTextFile(path, commands));
    if (name == kCommandFinalize) return sink_->OnEvent({}, kEventFinalizeFinished, {});

    KIV_TRY(path.Concat(folder_, L"\\ends.txt"));
    uint32_t code = 0;
    if (KivBasString ends; Succeeded(KivBasReadTextFile(path, ends)) && Succeeded(KivBasParseUInt32(ends, code)))
      TerminateProcess(GetCurrentProcess(), code);

    KIV_TRY(path.Concat(folder_, L"\\answer.json"));
    KIV_TRY(KivBasReadTextFile(path, answer));
    KIV_TRY(sink_->OnEvent({}, L"another_event", L"{}"));
    // A product module's event that takes the name of the engine's answer.
    KIV_TRY(sink_->OnEvent(L"notes", kEventPrepareFinished, L"{}"));
    return sink_->OnEvent({}, kEventPrepareFinished, answer);
  }

  KivBasResult Subscribe(KivSetupEventSink& sink, KivSetupSubscription&) override {
    sink_ = &sink;
    return BAS_OK;
  }

  KivBasResult SetParam(KivBasStringView, KivBasStringView, KivBasStringView) override { return BAS_E_NOT_SUPPORTED; }
  KivBasResult Unsubscribe(KivBasRefObject*) override { return BAS_E_NOT_SUPPORTED; }

 private:
  KivBasString folder_;
  KivSetupEventSink* sink_ = nullptr;
};

}  // namespace

KIV_MODULE_ENTRY_POINTS()

extern "C" KivBasResult GetKivObject(GUID /*class_id*/, void** object) {
  KivBasRefPtr<KivSetupEngine> engine;
  KIV_TRY(engine.Create<AnsweringEngine>());
  KIV_TRY(engine->Initialize());
  *object = engine.Detach();
  return BAS_OK;
}
