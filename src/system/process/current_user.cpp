#include "system/process/current_user.h"

#include "system/security/token.h"

KivBasResult KivBasGetCurrentUserSidText(KivBasString& sid) {
  KivBasSidSpec user;
  KIV_TRY(KivBasSidSpec::FromWellKnownType(KivBasSidType::kProcessUser, user));
  return KivBasSidToString(user.sid, sid);
}

KivBasResult KivBasIsUserInGroup(bool& is_member) {
  KivBasToken token;
  KIV_TRY(token.OpenOfCurrentProcess(TOKEN_QUERY));
  KivBasVector<KivBasSid> groups;
  KIV_TRY(token.GetGroups(groups));
  KivBasSidSpec administrators;
  KIV_TRY(KivBasSidSpec::FromWellKnownType(KivBasSidType::kAdministrators, administrators));
  is_member = groups.Contains(administrators.sid);
  return BAS_OK;
}
