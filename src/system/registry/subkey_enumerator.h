#pragma once

#include "base/object/enumerator.h"
#include "base/object/ref_ptr.h"
#include "base/text/string.h"

class KivBasRegGlobalRoots;
class KivBasRegKey;

// The names of a key's subkeys, made by KivBasRegKey::CreateSubkeyEnumerator. The key must outlive it, and the two are
// used by the same thread.
class KivBasRegSubkeyEnumerator final : public KivBasEnumerator<KivBasString> {
 public:
  explicit KivBasRegSubkeyEnumerator(KivBasRegKey& key);
  ~KivBasRegSubkeyEnumerator() override;

  // `name` is valid until the enumerator moves.
  KivBasResult Current(KivBasStringView& name) const;

  KivBasResult Next(KivBasString& name) override;
  KivBasResult MoveNext() override;
  KivBasResult Reset() override;

 private:
  KivBasResult Fetch();

  KivBasRegKey& key_;
  KivBasRefPtr<KivBasRegGlobalRoots> roots_;
  KivBasStringVector merged_names_;  // Of a classes key, whose two halves have no common index.
  KivBasString current_;
  uint32_t index_ = 0;
  bool at_end_ = true;
};

// The exit step for the root handles that all enumerators share.
void KivBasRegShutdownGlobalRoots();
