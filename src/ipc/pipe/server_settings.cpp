#include "ipc/pipe/server_settings.h"

#include <initializer_list>

namespace {

using enum KivBasSidType;

constexpr uint32_t kCommTimeoutMs = 10'000;

KivBasResult Allow(KivBasSecurityDescriptor& security, ACCESS_MASK access, std::initializer_list<KivBasSidType> whom) {
  for (KivBasSidType type : whom) KIV_TRY(security.AddWellKnownAce(type, access, kKivBasAceInheritedByChildren));
  return BAS_OK;
}

}  // namespace

KivBasResult KivFmwPipeServerSettings::SetDefaults(KivBasStringView bare_name) {
  KivFmwPipeServerSettings defaults;
  defaults.default_timeout_ms = kCommTimeoutMs;
  KIV_TRY(defaults.name.Assign(bare_name));
  KIV_TRY(Allow(defaults.security, FILE_ALL_ACCESS, {kAdministrators, kLocalSystem, kCreatorOwner, kProcessUser}));
  *this = std::move(defaults);
  return BAS_OK;
}

KivBasResult KivFmwPipeInstanceSettings::Configure(KivFmwPipeServerSettings settings) {
  if (settings.security.Parts() == 0) {
    KIV_TRY(Allow(settings.security, FILE_ALL_ACCESS, {kAdministrators, kLocalSystem, kProcessUser}));
    KIV_TRY(Allow(settings.security, READ_CONTROL, {kEveryone, kAnonymous}));
  }
  KivBasCsGuard guard(lock_);
  settings_ = std::move(settings);
  return BAS_OK;
}

uint32_t KivFmwPipeInstanceSettings::OpenInstances() const {
  KivBasCsGuard guard(lock_);
  return open_instances_;
}
