#include "base/streams/stream_ref.h"

#include <new>

#include "base/streams/exported_stream_adapter.h"

namespace {

// Presents a framework view, which it owns, as an exported one.
class KivBasStreamViewRef final : public KivBasExportedStreamView {
 public:
  explicit KivBasStreamViewRef(KivBasStreamViewHolder&& view) : view_(std::move(view)) {}

  KivBasResult Flush() override { return view_->Flush(); }
  void Release() override { delete this; }
  uint8_t* GetData() const override { return view_->data(); }
  uint64_t GetOffset() const override { return view_->offset(); }
  uint32_t GetSize() const override { return view_->size(); }
  uint8_t* GetBase() const override { return view_->mapping().base; }
  uint64_t GetMappedStart() const override { return view_->mapping().start; }
  uint32_t GetMappedLength() const override { return view_->mapping().length; }
  bool ReachesEnd() const override { return view_->mapping().reaches_end; }
  bool IsReadOnly() const override { return view_->IsReadOnly(); }

 private:
  KivBasStreamViewHolder view_;
};

}  // namespace

void KivBasSequentialStreamRef::Dispose() {
  if (ownership_ == KivBasStreamOwnership::kOwned) delete std::exchange(stream_, nullptr);
}

KivBasResult KivBasSequentialStreamRef::Serialize(KivBasExportedStream& out, KivBasHandleTransfer& handles,
                                                  uint32_t context) {
  KivBasExportedStreamAdapter adapter(out);
  return stream_->Serialize(adapter, handles, context);
}

KivBasResult KivBasSequentialStreamRef::Deserialize(KivBasExportedStream& in, KivBasHandleTransfer& handles,
                                                    uint32_t context) {
  KivBasExportedStreamAdapter adapter(in);
  return stream_->Deserialize(adapter, handles, context);
}

KivBasResult KivBasStreamRef::MapView(uint64_t offset, uint32_t size, KivBasViewAccess access,
                                      KivBasStreamInfoPtr& view) {
  KivBasStreamViewHolder mapped;
  KIV_TRY(BasStreamRemapView(seekable_, offset, size, access, mapped));
  auto* exported = new (std::nothrow) KivBasStreamViewRef(std::move(mapped));
  if (!exported) return BAS_E_OUTOFMEMORY;
  view.Reset(exported);
  return BAS_OK;
}
