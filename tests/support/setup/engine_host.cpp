// Stands in for kivsetupx.exe and the page: makes the calls that its input names, and prints the answers and the
// events. Lines are UTF-8 with tabs between their fields.
//
//   in:   load FOLDER | unload | get NAME PRODUCT | set NAME PRODUCT JSON | run NAME PRODUCT JSON
//         hold EVENT | release
//   out:  answer RESULT JSON | event SOURCE NAME JSON
//
// After "hold", the next event of that name, or "SOURCE:NAME", keeps the thread that sends it until "release", so that
// a test can do something to the setup while it stands at that event.

#include <array>
#include <cstdio>
#include <iostream>
#include <string>

#include "api/engine.h"
#include "api/replaced_folder.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/sync/critical_section.h"
#include "base/sync/event.h"
#include "base/text/string.h"
#include "formats/trust/openssl_library.h"
#include "modules/class_ids.h"
#include "services/module_service.h"
#include "system/process/module_lookup.h"
#include "system/startup/base_init.h"
#include "system/startup/framework.h"

namespace {

const KivBasFrameworkStatics framework_statics;
const KivFmwOpenSslLibrary openssl;

class Host final : private KivSetupEventSink {
 public:
  KivBasResult Serve(const std::string& request) {
    KivBasString line;
    KIV_TRY(line.AssignUtf8({request.data(), request.size()}));
    KivBasString json;
    const KivBasResult result = Call(FieldsOf(line), json);
    KIV_TRY(line.Format(L"answer\t%x\t%s", result, json));
    return Print(line);
  }

 private:
  using Fields = std::array<KivBasStringView, 4>;

  static Fields FieldsOf(KivBasStringView line) {
    Fields fields;
    for (KivBasStringView& field : fields) {
      field = line.Left(line.FindChar(L'\t'));
      line = line.Mid(field.Length() + 1);
    }
    return fields;
  }

  KivBasResult Call(const Fields& fields, KivBasString& answer) {
    const auto& [verb, name, product, json] = fields;
    if (verb == L"load") return Load(name);
    if (verb == L"hold") return Hold(name);
    if (verb == L"release") return released_.Set();
    if (!engine_) return BAS_E_NOT_INITIALIZED;
    if (verb == L"get") return engine_->GetInfo(name, product, answer);
    if (verb == L"set") return engine_->SetParam(name, json, product);
    if (verb == L"run") return engine_->RunCommand(name, json, product);
    if (verb != L"unload") return BAS_E_INVALIDARG;
    subscription_.Reset();
    engine_.Reset();
    modules_.Reset();
    return BAS_OK;
  }

  // As the bootstrap does, from the folder where a program of this name would find the engine of its build.
  KivBasResult Load(KivBasStringView folder) {
    KivBasString own, program, engine_folder;
    KIV_TRY(KivBasGetCallerModulePath(own));
    KIV_TRY(KivBasPathCombine(folder, KivBasPathFileNameOf(own), program));
    KIV_TRY(SetupFindEngineFolder(program, engine_folder));
    KIV_TRY(KivBasCreateModuleService(modules_));
    KIV_TRY(modules_->CreateObjectFromModule({.module_name = kEngineModuleName, .class_id = kEngineClassId},
                                             engine_folder, engine_));
    return engine_->Subscribe(*this, subscription_);
  }

  KivBasResult Hold(KivBasStringView event) {
    if (released_.IsEmpty()) KIV_TRY(released_.Create(KivBasEventReset::kManual));
    KIV_TRY(released_.Reset());
    const KivBasCsGuard guard(output_lock_);
    return held_.Assign(event);
  }

  KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) override {
    KivBasString line;
    KIV_TRY(line.Format(L"event\t%s\t%s\t%s", source, name, json));
    KIV_TRY(Print(line));
    KIV_TRY(source.IsEmpty() ? line.Assign(name) : line.Concat(source, L':', name));
    KivBasCsGuard guard(output_lock_);
    if (held_.IsEmpty() || line != held_) return BAS_OK;
    held_.Clear();
    guard.Leave();
    return released_.Wait();
  }

  KivBasResult Print(KivBasStringView line) {
    KivBasStringA bytes;
    KIV_TRY(bytes.AssignUtf8FromWide(line));
    KIV_TRY(bytes.PushBack('\n'));
    const KivBasCsGuard guard(output_lock_);
    return std::fputs(bytes.CStr(), stdout) < 0 || std::fflush(stdout) != 0 ? BAS_E_FAIL : BAS_OK;
  }

  KivBasCriticalSection output_lock_;
  KivBasString held_;
  KivBasEvent released_;
  KivBasRefPtr<KivBasModuleService> modules_;
  KivBasRefPtr<KivSetupEngine> engine_;
  KivSetupSubscription subscription_;
};

KivBasResult ServeInput() {
  Host host;
  for (std::string request; std::getline(std::cin, request);) KIV_TRY(host.Serve(request));
  return BAS_OK;
}

}  // namespace

int wmain() {
  if (const KivBasResult started = KivBasStartFramework(); Failed(started)) return ToSigned(started);
  const KivBasResult result = ServeInput();
  (void)BasFrameworkFinish();
  return ToSigned(result);
}
