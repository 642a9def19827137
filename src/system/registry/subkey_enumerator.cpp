#include "system/registry/subkey_enumerator.h"

#include "base/object/singleton.h"
#include "system/registry/key.h"
#include "system/registry/native_keys.h"

class KivBasRegGlobalRoots final : public KivBasRefObject, public KivBasRegNativeKeys {};

namespace {

constinit KivBasSingleton<KivBasRegGlobalRoots> global_roots;

}  // namespace

KivBasRegSubkeyEnumerator::KivBasRegSubkeyEnumerator(KivBasRegKey& key) : key_(key) {}

KivBasRegSubkeyEnumerator::~KivBasRegSubkeyEnumerator() = default;

KivBasResult KivBasRegSubkeyEnumerator::Current(KivBasStringView& name) const {
  if (at_end_) return BAS_E_NO_MORE_ITEMS;
  name = current_;
  return BAS_OK;
}

KivBasResult KivBasRegSubkeyEnumerator::Next(KivBasString& name) {
  return at_end_ ? BAS_E_NO_MORE_ITEMS : name.Assign(current_);
}

KivBasResult KivBasRegSubkeyEnumerator::MoveNext() {
  if (at_end_) return BAS_S_NO_MORE_ITEMS;
  ++index_;
  return Fetch();
}

KivBasResult KivBasRegSubkeyEnumerator::Reset() {
  KIV_TRY(key_.is_classes_ ? key_.EnumSubkeyNames(merged_names_) : global_roots.Get(roots_));
  index_ = 0;
  at_end_ = false;
  return Fetch();
}

KivBasResult KivBasRegSubkeyEnumerator::Fetch() {
  if (roots_) {
    const KivBasResult result = roots_->EnumSubkeyNt(key_.GetHandle(), index_, current_);
    if (result != BAS_W_REG_END_OF_LIST) return result;
  } else if (index_ < merged_names_.Size()) {
    return current_.Assign(merged_names_[index_]);
  }
  at_end_ = true;
  return BAS_S_NO_MORE_ITEMS;
}

void KivBasRegShutdownGlobalRoots() { global_roots.Shutdown(); }
