#include "system/identity/user_profiles.h"

#include "system/identity/variables.h"

KivBasResult KivBasUserProfileEnumerator::Start() {
  KIV_TRY(key_.Open(kKivBasProfileListKey));
  KIV_TRY(key_.CreateSubkeyEnumerator(subkeys_));
  return Advance();
}

KivBasResult KivBasUserProfileEnumerator::Next(KivBasStringPair& profile) {
  return sid_.IsEmpty() ? BAS_E_NO_MORE_ITEMS : profile.Assign(sid_, path_);
}

KivBasResult KivBasUserProfileEnumerator::MoveNext() {
  sid_.Clear();
  KIV_TRY(subkeys_->MoveNext());
  return Advance();
}

KivBasResult KivBasUserProfileEnumerator::Reset() {
  sid_.Clear();
  KIV_TRY(subkeys_->Reset());
  return Advance();
}

KivBasResult KivBasUserProfileEnumerator::Advance() {
  for (;;) {
    KivBasStringView sid;
    KIV_TRY(subkeys_->Current(sid));
    KivBasRegKey profile(&key_);
    if (Succeeded(profile.Open(sid)) && Succeeded(profile.ReadString(kKivBasProfilePathValue, path_))) {
      KIV_TRY(KivBasExpandEnvironmentStrings(path_, path_));
      return sid_.Assign(sid);
    }
    KIV_TRY(subkeys_->MoveNext());
  }
}

KivBasResult KivBasCreateUserProfileEnumerator(KivBasOwnerPtr<KivBasUserProfileEnumerator>& enumerator) {
  KivBasOwnerPtr<KivBasUserProfileEnumerator> created;
  KIV_TRY(created.Create());
  KIV_TRY(created->Start());
  enumerator = std::move(created);
  return BAS_OK;
}
