#include "base/streams/stream_view.h"

namespace {

uint32_t UsableSize(const KivBasMapping& mapping, uint64_t offset, uint32_t asked_size) {
  if (offset < mapping.start || offset - mapping.start >= mapping.length) return 0;
  const auto mapped = static_cast<uint32_t>(mapping.length - (offset - mapping.start));
  return asked_size == 0 || asked_size > mapped ? mapped : asked_size;
}

}  // namespace

KivBasStreamView::KivBasStreamView(const KivBasMapping& mapping, uint64_t offset, uint32_t asked_size,
                                   KivBasViewAccess access)
    : mapping_(mapping), offset_(offset), size_(UsableSize(mapping, offset, asked_size)), access_(access) {}

KivBasResult KivBasStreamView::Release(KivBasStreamView*& view) {
  if (!view) return BAS_OK;
  if (!view->IsReadOnly()) KIV_TRY(view->Flush());
  KIV_TRY(view->Unmap());
  delete std::exchange(view, nullptr);
  return BAS_OK;
}

KivBasResult KivBasStreamViewHolder::Attach(KivBasStreamView* view) {
  if (!view) return BAS_E_OUTOFMEMORY;
  const KivBasResult released = Reset();
  if (Failed(released)) {
    (void)KivBasStreamView::Release(view);
    return released;
  }
  view_ = view;
  return BAS_OK;
}
