// A product's object for the worker to host. At the address "hosted" it answers with the id of its process, and when it
// is finished it leaves the file "finished" beside its module.

#include "api/channel_factory.h"
#include "api/product.h"
#include "base/streams/stream_values.h"
#include "system/files/text_files.h"
#include "system/process/module_lookup.h"
#include "system/startup/framework.h"
#include "system/startup/module_entry.h"

namespace {

const KivBasFrameworkStatics framework_statics;

constexpr GUID kClassId{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};

class Hosted final : public KivFmwModuleObject, private KivFmwRequestHandler {
 public:
  KivBasResult Initialize(KivSetupChannelFactory& factory) override {
    KIV_TRY(factory.CreateMessageChannel(channel_));
    KIV_TRY(channel_->Initialize(L"hosted"));
    return channel_->Subscribe(*this, token_);
  }

  KivBasResult Finish() override {
    KivBasString path;
    KIV_TRY(KivBasGetCallerModuleDirectory(path));
    KIV_TRY(path.Append(L"\\finished"));
    return KivBasWriteTextFile(path, {});
  }

 private:
  KivBasResult HandleRequest(KivBasStringView, uint32_t code, KivBasByteView, uint32_t& reply_code,
                             KivBasStream& reply) override {
    reply_code = code + 1;
    return KivBasStreamWriteValue(reply, GetCurrentProcessId());
  }

  KivBasRefPtr<KivFmwMessageChannel> channel_;
  KivFmwToken token_;
};

}  // namespace

KIV_MODULE_ENTRY_POINTS()

extern "C" KivBasResult GetKivObject(GUID class_id, void** object) {
  if (class_id != kClassId) return BAS_E_INVALIDARG;
  KivBasRefPtr<KivFmwModuleObject> hosted;
  KIV_TRY(hosted.Create<Hosted>());
  *object = hosted.Detach();
  return BAS_OK;
}
