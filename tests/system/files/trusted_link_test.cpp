#include "system/files/trusted_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "system/security/protected_object.h"
#include "tests/support/results.h"

namespace {

// What the stand-ins for the system were asked, and what they answer.
struct System {
  std::vector<std::wstring> opened;
  std::vector<HANDLE> judged;
  std::vector<HANDLE> read;
  HANDLE given = nullptr;
  KivBasResult owner_answer = BAS_OK;
  KivBasSid owner{};
  std::wstring target = L"\\??\\D:\\Real";
} system_;

NTSTATUS Open(HANDLE /*parent*/, const UNICODE_STRING& name, const KivBasOpenRequest& request, KivBasHandle& file) {
  system_.opened.emplace_back(name.Buffer, name.Length / sizeof(wchar_t));
  EXPECT_EQ(request.disposition, ULONG{FILE_OPEN}) << "a link's target is never made";
  file.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  system_.given = file.Get();
  return STATUS_SUCCESS;
}

KivBasResult Owner(HANDLE object, KivBasSid& owner) {
  system_.judged.push_back(object);
  owner = system_.owner;
  return system_.owner_answer;
}

KivBasResult Target(HANDLE link, KivBasString& target) {
  system_.read.push_back(link);
  return target.Assign(system_.target.c_str());
}

constexpr KivBasLinkCalls kStandIns{.open = Open, .owner = Owner, .target = Target};

KivBasSid SidOf(KivBasSidType type) {
  KivBasSidSpec spec;
  EXPECT_OK(KivBasSidSpec::FromWellKnownType(type, spec));
  return spec.sid;
}

KivBasEntryLocation Location() {
  static UNICODE_STRING name;
  RtlInitUnicodeString(&name, L"Games");
  return {.parent = GetCurrentProcess(), .name = name, .listed_as_link = true};
}

struct Case {
  const char* what;
  KivBasResult owner_answer;
  KivBasSidType owner;
  KivBasResult result;
};

// An owner that cannot be read is no trusted one, whatever the query answered.
constexpr Case kOwners[] = {
    {"Administrators", BAS_OK, KivBasSidType::kAdministrators, BAS_OK},
    {"SYSTEM", BAS_OK, KivBasSidType::kLocalSystem, BAS_OK},
    {"another user", BAS_OK, KivBasSidType::kAnonymous, BAS_E_NOT_SUPPORTED},
    {"the current user", BAS_OK, KivBasSidType::kProcessUser, BAS_E_NOT_SUPPORTED},
    {"no owner", BAS_E_NOT_FOUND, KivBasSidType::kAdministrators, BAS_E_NOT_SUPPORTED},
    {"unreadable", BAS_E_ACCESS_DENIED, KivBasSidType::kAdministrators, BAS_E_NOT_SUPPORTED},
};

TEST(TrustedLink, WhereTheSystemFollowedItWhatOneOpenGaveIsJudgedAndKept) {
  for (const Case& c : kOwners) {
    system_ = {.owner_answer = c.owner_answer, .owner = SidOf(c.owner)};
    KivBasHandle link;
    KivBasFollowedLink followed;
    EXPECT_EQ(KivBasFollowTrustedLink(Location(), link, {.access = SYNCHRONIZE, .disposition = FILE_OPEN_IF}, followed,
                                      kStandIns),
              c.result)
        << c.what;
    EXPECT_EQ(system_.opened, std::vector<std::wstring>{L"Games"}) << c.what;
    EXPECT_EQ(system_.judged, std::vector<HANDLE>{system_.given}) << c.what;
    EXPECT_EQ(followed.folder.Get(), Succeeded(c.result) ? system_.given : nullptr) << c.what;
    EXPECT_TRUE(followed.target.IsEmpty()) << c.what;
  }
}

TEST(TrustedLink, ALinkThatWasOpenedItselfIsJudgedAndReadThroughThatHandleAndNeverOpenedAgain) {
  for (const Case& c : kOwners) {
    system_ = {.owner_answer = c.owner_answer, .owner = SidOf(c.owner)};
    KivBasHandle link(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    KivBasFollowedLink followed;
    EXPECT_EQ(KivBasFollowTrustedLink(Location(), link, {.access = SYNCHRONIZE}, followed, kStandIns), c.result)
        << c.what;
    EXPECT_TRUE(system_.opened.empty()) << c.what;
    EXPECT_EQ(system_.judged, std::vector<HANDLE>{link.Get()}) << c.what;
    EXPECT_EQ(system_.read, Succeeded(c.result) ? std::vector<HANDLE>{link.Get()} : std::vector<HANDLE>{}) << c.what;
    EXPECT_FALSE(followed.folder) << c.what;
    EXPECT_EQ(std::wstring(followed.target.View().Data(), followed.target.Length()),
              Succeeded(c.result) ? system_.target : L"")
        << c.what;
  }
}

TEST(TrustedLink, TheTrustedIncludeTrustedInstaller) {
  const KivBasTrustedSids trusted = KivBasTrustedSids::OfLinks();
  ASSERT_EQ(trusted.View().size(), 3u);
  system_ = {.owner = trusted.View()[2]};
  KivBasHandle link(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  KivBasFollowedLink followed;
  EXPECT_OK(KivBasFollowTrustedLink(Location(), link, {.access = SYNCHRONIZE}, followed, kStandIns));
}

// Reparse data as the system gives it: tag, data length, reserved, the four name fields, a symbolic link's flags, and
// the substitute and print names.
std::vector<uint8_t> ReparseData(ULONG tag, std::wstring substitute, ULONG flags = 0, std::wstring print = L"x") {
  std::vector<uint8_t> data(8);
  std::memcpy(data.data(), &tag, sizeof(tag));
  const auto push16 = [&](uint16_t value) { data.insert(data.end(), {uint8_t(value), uint8_t(value >> 8)}); };
  const auto bytes = [](const std::wstring& text) { return static_cast<uint16_t>(text.size() * sizeof(wchar_t)); };
  push16(0);
  push16(bytes(substitute));
  push16(bytes(substitute));
  push16(bytes(print));
  if (tag == IO_REPARSE_TAG_SYMLINK) {
    for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<uint8_t>(flags >> shift));
  }
  for (const std::wstring& text : {substitute, print}) {
    const auto* raw = reinterpret_cast<const uint8_t*>(text.data());
    data.insert(data.end(), raw, raw + text.size() * sizeof(wchar_t));
  }
  return data;
}

TEST(TrustedLink, ReadsTheTargetOfAJunctionOrAnAbsoluteSymbolicLinkAndNothingElse) {
  struct Read {
    const char* what;
    std::vector<uint8_t> data;
    KivBasResult result;
  };
  std::vector<uint8_t> cut = ReparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\D:\\Real");
  cut.resize(cut.size() - 4);
  std::vector<uint8_t> beyond = ReparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\D:\\Real");
  beyond[8] = 0xF0;  // the substitute name's offset
  const Read kReads[] = {
      {"junction", ReparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\D:\\Real"), BAS_OK},
      {"symbolic link", ReparseData(IO_REPARSE_TAG_SYMLINK, L"\\??\\D:\\Real"), BAS_OK},
      {"relative symbolic link", ReparseData(IO_REPARSE_TAG_SYMLINK, L"..\\Real", SYMLINK_FLAG_RELATIVE),
       BAS_E_NOT_SUPPORTED},
      {"another kind", ReparseData(IO_REPARSE_TAG_DEDUP, L"\\??\\D:\\Real"), BAS_E_NOT_SUPPORTED},
      {"cut short", cut, BAS_E_INVALID_DATA},
      {"name beyond the data", beyond, BAS_E_INVALID_DATA},
      {"header only", std::vector<uint8_t>(6), BAS_E_INVALID_DATA},
  };
  for (const Read& read : kReads) {
    KivBasString target;
    EXPECT_EQ(KivBasLinkTargetOf(KivBasByteView(read.data.data(), read.data.size()), target), read.result) << read.what;
    EXPECT_EQ(std::wstring(target.View().Data(), target.Length()), Succeeded(read.result) ? L"\\??\\D:\\Real" : L"")
        << read.what;
  }
}

}  // namespace
