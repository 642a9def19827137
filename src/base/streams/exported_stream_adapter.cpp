/*
 * Lets framework code use a stream that arrives in exported form, for the operations that need
 * more than a forwarded call. Mapping wraps the exported view in a framework view that owns it;
 * serializing wraps the framework stream the other way, for the length of the call.
 */
#include "base/streams/exported_stream_adapter.h"

#include <new>

#include "base/streams/stream_ref.h"

namespace {

// Presents an exported view, which it owns, as a framework one.
class KivBasExportedViewAdapter final : public KivBasStreamView {
 public:
  // The base is built before view_, so it reads the exported view while `view` still holds it.
  KivBasExportedViewAdapter(KivBasStreamInfoPtr&& view, uint32_t asked_size)
      : KivBasStreamView({view->GetBase(), view->GetMappedStart(), view->GetMappedLength(), view->ReachesEnd()},
                         view->GetOffset(), asked_size,
                         view->IsReadOnly() ? KivBasViewAccess::kReadOnly : KivBasViewAccess::kReadWrite),
        view_(std::move(view)) {}

  KivBasResult Flush() override { return view_->Flush(); }
  KivBasResult Unmap() override { return BAS_OK; }

 private:
  KivBasStreamInfoPtr view_;
};

}  // namespace

KivBasResult KivBasExportedStreamAdapter::MapView(uint64_t offset, uint32_t size, KivBasViewAccess access,
                                                  KivBasStreamViewHolder& view) {
  KivBasStreamInfoPtr mapped;
  KIV_TRY(exported_.MapView(offset, size, access, mapped));
  // An exported stream may report success with an empty view, which becomes a failure here.
  if (mapped->GetSize() == 0) return BAS_E_END_OF_DATA;
  KIV_TRY(view.Attach(new (std::nothrow) KivBasExportedViewAdapter(std::move(mapped), size)));
  return view->size() < size ? BAS_S_PARTIAL_DATA : BAS_OK;
}

KivBasResult KivBasExportedStreamAdapter::Serialize(KivBasStream& out, KivBasHandleTransfer& handles,
                                                    uint32_t context) {
  // The wrapper lives on the stack, so the exported stream must not keep a reference to it after
  // Serialize returns.
  KivBasSequentialStreamRef exported_out(out);
  return exported_.Serialize(exported_out, handles, context);
}

KivBasResult KivBasExportedStreamAdapter::Deserialize(KivBasStream& in, KivBasHandleTransfer& handles,
                                                      uint32_t context) {
  KivBasSequentialStreamRef exported_in(in);
  return exported_.Deserialize(exported_in, handles, context);
}
