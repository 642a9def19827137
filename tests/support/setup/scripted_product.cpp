// The sample product, with a script. Copied to kivNAMEsetupx.dll it is the product NAME, and follows kivNAMEsetupx.json
// beside it. Each run begins with the event "script_running".
//
//   requires       the names of other products
//   block          a run first waits for the command "proceed" or "cancel"
//   await_file     a run first waits until a file of this path exists
//   result         a run ends with this code and changes nothing
//   crash          a run writes through a null pointer
//   late_result    a run does all its work, and then ends with this code
//   restart        the restart mode that a run reports
//   wants_removal  every clean-up asks for the product to be removed
//   reports_as     the product that it reports as, in place of NAME, as a module built for another product does

#include "api/json/product_bodies.h"
#include "api/names.h"
#include "base/paths/path_parts.h"
#include "base/sync/timeout.h"
#include "module/product.h"
#include "system/files/attributes.h"
#include "system/files/json_file.h"
#include "system/process/module_lookup.h"

namespace {

constexpr KivBasStringView kFilePrefix = L"kiv";
constexpr KivBasStringView kFileSuffix = L"setupx.dll";
constexpr uint32_t kPollMs = 50;

class ScriptedProduct final : public KivSampleProduct {
 public:
  ScriptedProduct(KivBasString name, KivBasStringVector required, KivBasVariant script)
      : KivSampleProduct(std::move(name), std::move(required)), script_(std::move(script)) {}

  KivBasResult Initialize(KivSetupChannelFactory& factory) override {
    KIV_TRY(released_.Create(KivBasEventReset::kManual));
    return KivSampleProduct::Initialize(factory);
  }

  KivBasResult RunCommand(KivBasStringView name, KivBasStringView json) override {
    if (name == L"proceed") return released_.Set();
    KIV_TRY(KivSampleProduct::RunCommand(name, json));
    return name == kCommandCancel ? released_.Set() : BAS_OK;
  }

 private:
  KivBasResult Execute(KivSetupMode mode, KivSetupRestartMode& restart) override {
    KivBasVariant body;
    KIV_TRY(SetupJsonBuildSetupMode(mode, body));
    KIV_TRY(Raise(L"script_running", body));
    if (script_[L"block"].IsTrue()) KIV_TRY(released_.Wait());
    const KivBasStringView awaited = script_[L"await_file"].Text();
    while (!awaited.IsEmpty() && KivBasFileExists(awaited) != BAS_OK) BasSleep(kPollMs);
    if (uint32_t wanted = 0; Succeeded(script_[L"restart"].Get(wanted))) restart = KivSetupRestartMode{wanted};
    if (uint32_t result = 0; Succeeded(script_[L"result"].Get(result))) return KivBasResult{result};
    if (script_[L"crash"].IsTrue()) *static_cast<volatile int*>(nowhere_) = 1;
    KIV_TRY(KivSampleProduct::Execute(mode, restart));
    if (uint32_t result = 0; Succeeded(script_[L"late_result"].Get(result))) return KivBasResult{result};
    return BAS_OK;
  }

  bool WantsRemoval() const override { return script_[L"wants_removal"].IsTrue(); }

  const KivBasVariant script_;
  KivBasEvent released_;
  void* volatile nowhere_ = nullptr;
};

}  // namespace

KivBasResult SampleCreateProduct(KivBasRefPtr<KivFmwProductApi>& product) {
  KivBasString path;
  KIV_TRY(KivBasGetCallerModulePath(path));
  const KivBasStringView file = KivBasPathFileNameOf(path);
  KivBasString name;
  KIV_TRY(name.Assign(file.Mid(kFilePrefix.Length(), file.Length() - kFilePrefix.Length() - kFileSuffix.Length())));

  KivBasVariant script;
  KIV_TRY(path.ReplaceAll(kFileSuffix, L"setupx.json"));
  KIV_TRY(KivBasJsonParseFile(path, script));
  if (const KivBasStringView reported = script[L"reports_as"].Text(); !reported.IsEmpty())
    KIV_TRY(name.Assign(reported));
  KivBasStringVector required;
  if (const KivBasVariantArray* others = script[L"requires"].AsArray()) {
    for (const KivBasVariant& other : *others) KIV_TRY(required.PushBack(other.Text()));
  }
  return product.Create<ScriptedProduct>(std::move(name), std::move(required), std::move(script));
}
