#include "system/security/sid.h"

#include "base/native/windows.h"

#include <sddl.h>

#include "system/security/token.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

std::wstring TextOf(KivBasSidType type) {
  KivBasSidSpec spec;
  KivBasString text;
  EXPECT_OK(KivBasSidSpec::FromWellKnownType(type, spec));
  EXPECT_OK(KivBasSidToString(spec.sid, text));
  return ToStd(text);
}

std::wstring SystemTextOf(PSID sid) {
  wchar_t* text = nullptr;
  EXPECT_TRUE(ConvertSidToStringSidW(sid, &text));
  std::wstring copy = text ? text : L"";
  LocalFree(text);
  return copy;
}

KivBasSidType Classify(PSID native) {
  KivBasSid sid;
  KivBasSidSpec spec;
  EXPECT_OK(KivBasSid::FromNative(native, GetLengthSid(native), sid));
  sid.CopyFromSpec(spec);
  return spec.type;
}

TEST(Sid, TheNumberedIdentitiesAreThoseOfWindows) {
  for (int32_t number = 0; number <= 37; ++number) {
    if (number == WinLogonIdsSid) continue;
    SCOPED_TRACE(number);
    BYTE expected[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(expected);
    ASSERT_TRUE(CreateWellKnownSid(WELL_KNOWN_SID_TYPE(number), nullptr, expected, &size));
    EXPECT_EQ(TextOf(KivBasSidType{number}), SystemTextOf(expected));
    EXPECT_EQ(Classify(expected), KivBasSidType{number});
  }
  EXPECT_EQ(TextOf(KivBasSidType{38}), L"S-1-5-32-500");
  EXPECT_EQ(TextOf(KivBasSidType{41}), L"S-1-5-32-512");
  EXPECT_EQ(TextOf(KivBasSidType{49}), L"S-1-5-32-520");
  KivBasSidSpec spec;
  for (int32_t number : {-1, 21, 50, 61, 65}) {
    EXPECT_EQ(KivBasSidSpec::FromWellKnownType(KivBasSidType{number}, spec), BAS_E_NOT_AVAILABLE);
  }
}

TEST(Sid, TheTokensIdentitiesAreThoseOfWindows) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  for (auto [kind, type] : {std::pair(TokenUser, KivBasSidType::kProcessUser),
                            std::pair(TokenPrimaryGroup, KivBasSidType::kProcessPrimaryGroup)}) {
    PSID answer[32];
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, kind, answer, sizeof(answer), &size));
    EXPECT_EQ(TextOf(type), SystemTextOf(answer[0]));
    EXPECT_EQ(Classify(answer[0]), type);
  }
  CloseHandle(token);

  KivBasSidSpec spec;
  EXPECT_EQ(KivBasSidSpec::FromWellKnownType(KivBasSidType::kThreadUser, spec), KivBasErrorFromWin32(ERROR_NO_TOKEN));
  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  EXPECT_EQ(TextOf(KivBasSidType::kThreadUser), TextOf(KivBasSidType::kProcessUser));
  RevertToSelf();
}

TEST(Privilege, OneThatTheTokenLacksIsRefused) {
  constexpr KivBasPrivilege kCreateToken{2};
  EXPECT_EQ(KivBasEnableUserPrivilege(kCreateToken, KivBasPrivilegeState::kEnabled), BAS_E_ACCESS_DENIED);
  EXPECT_OK(KivBasEnableUserPrivilege(KivBasPrivilege::kBackup, KivBasPrivilegeState::kDisabled));
}

}  // namespace
