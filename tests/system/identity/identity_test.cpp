#include <map>

#include "base/native/ntdll.h"
#include "system/identity/account_name.h"
#include "system/identity/machine.h"
#include "system/identity/user_profiles.h"
#include "system/identity/variables.h"
#include "system/security/advapi32.h"
#include "tests/support/environment_variable.h"
#include "tests/support/pretended_os.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_key.h"

namespace {

std::wstring Ask(KivBasResult (*query)(KivBasStringBuffer)) {
  KivBasString text;
  EXPECT_OK(query(text));
  return ToStd(text);
}

std::wstring AskWindows(BOOL(WINAPI* query)(wchar_t*, DWORD*)) {
  wchar_t text[256] = {};
  DWORD size = std::size(text);
  EXPECT_TRUE(query(text, &size));
  return text;
}

TEST(Identity, TheComputerNameComesFromTheFirstSourceThatHasOne) {
  EXPECT_EQ(Ask(KivBasGetComputerName), AskWindows(GetComputerNameW));
  {
    const EnvironmentVariable cluster(L"_CLUSTER_NETWORK_NAME_", L"CLUSTER");
    EXPECT_EQ(Ask(KivBasGetComputerName), L"CLUSTER");
  }
  const EnvironmentVariable cluster(L"_CLUSTER_NETWORK_NAME_", L"");
  const EnvironmentVariable computer(L"COMPUTERNAME", nullptr);
  EXPECT_EQ(Ask(KivBasGetComputerName), AskWindows(GetComputerNameW));
  KivBasString value;
  EXPECT_EQ(KivBasGetEnvironmentVariable(L"COMPUTERNAME", value), BAS_E_NOT_FOUND);
}

TEST(Identity, TheUserIsLookedUpAndNotTakenFromTheEnvironment) {
  const std::wstring expected = AskWindows(GetUserNameW);
  const EnvironmentVariable forged(L"USERNAME", L"somebody else");
  EXPECT_EQ(Ask(KivBasGetCurrentUserName), expected);

  KivBasAdvapi32ModuleRef::ShutdownGlobal();
  KivBasString name;
  EXPECT_OK(KivBasGetProcessUserName(BasCurrentProcessId(), name));
  EXPECT_EQ(name, expected);
}

TEST(Identity, SessionAndDomainAreThoseOfWindows) {
  uint32_t session = 99;
  DWORD expected = 0;
  ASSERT_TRUE(ProcessIdToSessionId(BasCurrentProcessId(), &expected));
  EXPECT_OK(KivBasGetProcessSessionId(BasCurrentProcessId(), session));
  EXPECT_EQ(session, expected);
  EXPECT_TRUE(Failed(KivBasGetProcessSessionId(0x7FFFFFF0, session)));

  const ScratchKey tcp_ip(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Services\\Tcpip\\Parameters");
  tcp_ip.SetText(L"", L"Domain", L"corp.example");
  EXPECT_EQ(Ask(KivBasGetDnsDomain), L"corp.example");
}

TEST(Identity, AMissingUacSettingKeepsTheCallersAssumption) {
  const ScratchKey policies(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");
  bool enabled = false;
  policies.Set(L"", L"EnableLUA", REG_DWORD, {"\2\0\0\0", 4});
  EXPECT_OK(KivBasReadEnableLua(enabled));
  EXPECT_TRUE(enabled);
  RegDeleteValueW(policies.handle(), L"EnableLUA");
  EXPECT_EQ(KivBasReadEnableLua(enabled), BAS_E_FILE_NOT_FOUND);
  EXPECT_TRUE(enabled);

  const PretendedOs xp(5, 1, KivBasArchitecture::kX86);
  EXPECT_EQ(KivBasReadEnableLua(enabled), KIV_S_NO_SECURITY);
  EXPECT_FALSE(enabled);
}

TEST(UserProfiles, AreExpandedAndThoseWithoutAFolderSkipped) {
  const ScratchKey without(HKEY_LOCAL_MACHINE, ToStd(kKivBasProfileListKey) + L"\\S-1-1-1");
  const ScratchKey with(HKEY_LOCAL_MACHINE, ToStd(kKivBasProfileListKey) + L"\\S-1-1-2");
  with.SetText(L"", L"ProfileImagePath", L"%SystemDrive%\\Users\\Ann", REG_EXPAND_SZ);

  KivBasOwnerPtr<KivBasUserProfileEnumerator> profiles;
  ASSERT_OK(KivBasCreateUserProfileEnumerator(profiles));
  std::map<std::wstring, std::wstring> found;
  KivBasStringPair profile;
  for (; profiles->Next(profile) == BAS_OK; (void)profiles->MoveNext())
    found[ToStd(profile.first)] = ToStd(profile.second);
  EXPECT_FALSE(found.contains(L"S-1-1-1"));
  EXPECT_EQ(found[L"S-1-1-2"], L"C:\\Users\\Ann");
  ASSERT_OK(profiles->Reset());
  ASSERT_OK(profiles->Next(profile));
  EXPECT_EQ(profile.first, L"S-1-1-2");
}

}  // namespace
