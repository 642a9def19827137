#include "product.h"

#include "api/json/event_bodies.h"
#include "api/json/product_bodies.h"
#include "api/names.h"
#include "installation.h"

namespace {

// The one component of the product, as package.cfg lists it under the product's name.
constexpr KivBasStringView kComponent = L"payload";

// Endpoints share one name space with "setup", "worker" and the other products.
constexpr KivBasStringView kEndpointPrefix = L"product.";

// With the build that is installed, so that the engine keeps the copy of that build for repairs.
KivBasResult WriteComponents(KivBasStringView product, KivBasStringBuffer json) {
  KivBasStringMap<uint32_t> components;
  KIV_TRY(components.Insert(kComponent, KivSampleInstallation::ReadBuild(product)));
  return SetupJsonWriteComponents(components, json);
}

KivBasResult WriteNoHeaders(KivBasStringBuffer json) {
  KivBasVariant body;
  KIV_TRY(SetupJsonBuildHttpHeaders({}, body));
  return SetupJsonToText(body, json);
}

}  // namespace

KivBasResult KivSampleProduct::Initialize(KivSetupChannelFactory& factory) {
  KivBasString endpoint;
  KIV_TRY(endpoint.Concat(kEndpointPrefix, name_));
  KIV_TRY(factory.GetEventsHub(events_));
  KIV_TRY(factory.CreateMessageChannel(channel_));
  return channel_->Initialize(endpoint);
}

KivBasResult KivSampleProduct::Finish() {
  canceled_ = true;
  return Wait();
}

KivBasResult KivSampleProduct::GetInfo(KivBasStringView name, KivBasStringBuffer json) {
  if (name == kInfoMode) return SetupJsonWriteSetupMode(mode_, json);
  if (name == kInfoComponentList) return WriteComponents(name_, json);
  // A page can only call GetInfo, and wants the version and the requirements too.
  return QueryInfo(name, json);
}

KivBasResult KivSampleProduct::QueryInfo(KivBasStringView name, KivBasStringBuffer json) {
  if (name == kQueryApiInfo) return WriteApiInfo(json);
  if (name == kQueryProductInfo) return WriteProductInfo(json);
  if (name == kQueryRequiredProducts) return SetupJsonWriteProductIds(required_, json);
  if (name == kQueryHttpHeader) return WriteNoHeaders(json);
  return BAS_E_INVALIDARG;
}

KivBasResult KivSampleProduct::RunCommand(KivBasStringView name, KivBasStringView json) {
  if (name == kCommandExecute) return StartRun();
  if (name == kCommandCancel) {
    canceled_ = true;
    return BAS_OK;
  }
  if (name == kCommandMode) {
    KivSetupMode mode{};
    KIV_TRY(SetupJsonReadSetupMode(json, mode));
    mode_ = mode;
    return BAS_OK;
  }
  return name == kCommandProperties ? BAS_OK : BAS_E_INVALIDARG;
}

KivBasResult KivSampleProduct::SetParam(KivBasStringView name, KivBasStringView json) {
  if (name == kParamSetupFilesPath) {
    staged_builds_.Clear();
    return SetupJsonReadSetupFilesPath(json, staged_files_, staged_builds_);
  }
  if (name == kParamProductCleanup) return ReportCleanup();
  // Refusing one of these would fail it for every product.
  return name == kParamInstallBasePath || name == kParamHttpHeader ? BAS_OK : BAS_E_INVALIDARG;
}

KivBasResult KivSampleProduct::Execute(KivSetupMode mode, KivSetupRestartMode& restart) {
  if (mode == KivSetupMode::kNone) return KIV_E_SETUP_NO_MODE;
  KivSampleInstallation installation(name_, channel_.Get());
  const uint32_t* build = staged_builds_.FindValue(kComponent);
  const KivBasResult result = mode == KivSetupMode::kUninstall
                                  ? installation.Remove()
                                  : installation.Deploy(staged_files_, build ? *build : 0, canceled_);
  if (installation.needs_restart()) restart = KivSetupRestartMode::kAtEnd;
  return result;
}

KivBasResult KivSampleProduct::Raise(KivBasStringView event, const KivBasVariant& body) const {
  return events_->BroadcastBody(name_, event, body);
}

uint32_t KivSampleProduct::Run() {
  auto restart = KivSetupRestartMode::kNone;
  const KivBasResult result = Execute(mode_, restart);
  // The engine waits for this event, so it goes out even when memory is too short for its body.
  KivBasVariant body;
  KivBasString json;
  if (Succeeded(SetupJsonBuildExecFinished(result, restart, result == BAS_E_ABORTED, body))) {
    (void)SetupJsonToText(body, json);
  }
  (void)events_->Broadcast(name_, kEventExecProdFinished, json);
  return 0;
}

KivBasResult KivSampleProduct::StartRun() {
  // The thread of the run before may not quite have ended when the engine acts on its event.
  KIV_TRY(Wait());
  canceled_ = false;
  return Start();
}

// Nothing of this product runs inside the worker, so there is no object for it to create.
KivBasResult KivSampleProduct::WriteApiInfo(KivBasStringBuffer json) const {
  KivSetupApiInfo info{};
  KIV_TRY(info.product_api.address.Concat(kEndpointPrefix, name_));
  return SetupJsonWriteApiInfo(info, json);
}

// A product that is not standalone keeps the setup installed for as long as it is itself.
KivBasResult KivSampleProduct::WriteProductInfo(KivBasStringBuffer json) const {
  KivBasString version;
  const bool installed = Succeeded(KivSampleInstallation::ReadVersion(name_, version));
  return SetupJsonWriteProductInfo(/*standalone=*/false, installed, version, json);
}

KivBasResult KivSampleProduct::ReportCleanup() const {
  KivBasVariant body;
  KIV_TRY(SetupJsonBuildCleanupResult(BAS_OK, WantsRemoval(), body));
  KivBasString json;
  KIV_TRY(SetupJsonToText(body, json));
  // A listener that fails must not stop the clean-up.
  (void)events_->Broadcast(name_, kEventProductCleanupFinished, json);
  return BAS_OK;
}
