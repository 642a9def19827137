#pragma once

#include "base/object/enumerator.h"
#include "system/registry/key.h"
#include "system/registry/subkey_enumerator.h"

// Below HKEY_LOCAL_MACHINE, with one subkey for each user's SID.
inline constexpr KivBasStringView kKivBasProfileListKey =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
inline constexpr KivBasStringView kKivBasProfilePathValue = L"ProfileImagePath";

// The machine's user profiles, each as its SID text and its expanded folder, for one thread at a time. Profiles without
// a folder are skipped. Arriving at the end gives BAS_E_NO_MORE_ITEMS.
class KivBasUserProfileEnumerator final : public KivBasEnumerator<KivBasStringPair> {
 public:
  KivBasResult Start();

  KivBasResult Next(KivBasStringPair& profile) override;
  KivBasResult MoveNext() override;
  KivBasResult Reset() override;

 private:
  KivBasResult Advance();

  KivBasRegKey key_{HKEY_LOCAL_MACHINE};
  KivBasOwnerPtr<KivBasRegSubkeyEnumerator> subkeys_;
  KivBasString sid_;  // Empty when there is no current profile.
  KivBasString path_;
};

// The enumerator stands on the first profile.
KivBasResult KivBasCreateUserProfileEnumerator(KivBasOwnerPtr<KivBasUserProfileEnumerator>& enumerator);
