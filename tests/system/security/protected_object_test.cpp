#include "system/security/protected_object.h"

#include "base/native/windows.h"

#include <sddl.h>

#include <cstddef>
#include <string>
#include <utility>

#include "base/text/string.h"
#include "tests/support/results.h"

namespace {

std::string CurrentUser() {
  KivBasTrustedSids trusted;
  EXPECT_OK(KivBasTrustedSids::ToChange(KivBasOwnersKept::kNo, trusted));
  KivBasString text;
  EXPECT_OK(KivBasSidToString(trusted.View().back(), text));
  return std::string(text.View().begin(), text.View().end());
}

bool IsProtected(const std::string& sddl, KivBasOwnersKept kept) {
  void* descriptor = nullptr;
  EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
      << sddl;
  KivBasTrustedSids trusted;
  EXPECT_OK(KivBasTrustedSids::ToChange(kept, trusted));
  const bool judged = KivBasIsProtectedDescriptor(descriptor, trusted.View());
  LocalFree(descriptor);
  return judged;
}

// One rule for every judge: where the system keeps the owner that a create call gives, a folder that reads as the
// current user's was made by one of their programs without administrator rights; where it keeps none, this process's
// own folders read so.
TEST(ProtectedDescriptor, LetsOnlyTheTrustedChangeTheObjectOrWhatItPassesOn) {
  const std::string user = CurrentUser();
  const std::string other = "S-1-5-21-1-2-3-1001";
  const std::string made = "(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
  const std::string trusted_installer = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
  struct Case {
    std::string sddl;
    bool owners_kept;
    bool owners_dropped;
  };
  const Case cases[] = {
      {"O:BAD:P" + made, true, true},
      {"O:SYD:(A;;FA;;;SY)", true, true},
      {"O:" + trusted_installer + "D:(A;;FA;;;" + trusted_installer + ")(A;;0x1200a9;;;BU)", true, true},
      {"O:BAD:", true, true},  // No one may do anything.
      {"O:BAD:(A;;0x1200a9;;;WD)(A;;FR;;;AN)(A;;FX;;;" + other + ")", true, true},
      // Whoever made the folder below another's reads as its owner; an owner may always change the access list.
      {"O:AND:(A;;FA;;;SY)", false, false},
      {"O:" + other + "D:P" + made, false, false},
      {"O:" + user + "D:(A;OICI;FA;;;" + user + ")(A;OICI;FA;;;SY)", false, true},
      // No list, or the null one: everyone may do everything.
      {"O:BA", false, false},
      // Another user granted through an inherited entry, as a default POSIX ACL shows.
      {"O:BAD:(A;OICIID;FA;;;" + other + ")(A;;FA;;;BA)", false, false},
      {"O:BAD:(A;;FA;;;BA)(A;;0x1301ff;;;WD)", false, false},
      {"O:BAD:(A;;FW;;;BU)", false, false},
      {"O:BAD:(A;;0x2;;;BU)", false, false},    // write data, or add a file
      {"O:BAD:(A;;0x4;;;BU)", false, false},    // append, or add a folder
      {"O:BAD:(A;;0x10;;;BU)", false, false},   // write extended attributes
      {"O:BAD:(A;;0x40;;;BU)", false, false},   // delete a child
      {"O:BAD:(A;;0x100;;;BU)", false, false},  // write attributes
      {"O:BAD:(A;;SD;;;AU)", false, false},     // delete, and so move
      {"O:BAD:(A;;WD;;;IU)", false, false},     // change the list
      {"O:BAD:(A;;WO;;;WD)", false, false},     // take the ownership
      {"O:BAD:(A;;GW;;;BU)", false, false},
      {"O:BAD:(A;;GA;;;BU)", false, false},
      {"O:BAD:(A;;0x2000000;;;BU)", false, false},  // as much as may be
      {"O:BAD:(A;;FA;;;RC)", false, false},
      // What a folder passes on counts, as the files written there would get it, unless it goes to their creator.
      {"O:BAD:(A;OICIIO;GA;;;BU)", false, false},
      {"O:BAD:(A;OICIIO;GA;;;CG)", false, false},
      {"O:BAD:(A;OICIIO;GA;;;CO)" + made, true, true},
      // A denial takes nothing away from the trusted, and grants no one anything.
      {"O:BAD:(D;;FA;;;WD)(D;OICI;FA;;;" + other + ")" + made, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsProtected(c.sddl, KivBasOwnersKept::kYes), c.owners_kept) << c.sddl;
    EXPECT_EQ(IsProtected(c.sddl, KivBasOwnersKept::kNo), c.owners_dropped) << c.sddl;
  }
}

// A folder on the way to an install base: may anyone else move it, or a child of it where it holds the base?
TEST(ProtectedDescriptor, JudgesTheRightsToMoveAFolderApart) {
  const std::string other = "S-1-5-21-1-2-3-1001";
  // As Windows gives a folder that an administrator makes at the drive's root, and the root itself.
  const std::string made_at_root = "O:BAD:(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1301bf;;;AU)";
  const std::string drive_root =
      "O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:"
      "(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;;0x4;;;AU)(A;OICIIO;SD;;;AU)(A;OICI;0x1200a9;;;BU)";
  struct Case {
    std::string sddl;
    bool may_not_move;
    bool may_not_move_a_child;
  };
  const Case cases[] = {
      {drive_root, false, true},  // What it passes on lets users delete in folders made below it.
      {made_at_root, false, true},
      {"O:BAD:(A;OICI;FA;;;BA)(A;;0x6;;;BU)", true, true},  // others may only add
      {"O:BAD:(A;;0x40;;;BU)", true, false},
      {"O:BAD:(A;;WD;;;BU)", false, false},
      {"O:" + other + "D:(A;;FA;;;BA)", false, false},
  };
  KivBasTrustedSids trusted;
  ASSERT_OK(KivBasTrustedSids::ToChange(KivBasOwnersKept::kNo, trusted));
  for (const Case& c : cases) {
    void* descriptor = nullptr;
    ASSERT_TRUE(
        ConvertStringSecurityDescriptorToSecurityDescriptorA(c.sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        << c.sddl;
    EXPECT_EQ(KivBasIsProtectedDescriptor(descriptor, trusted.View(), kKivBasMovingRights), c.may_not_move) << c.sddl;
    EXPECT_EQ(KivBasIsProtectedDescriptor(descriptor, trusted.View(), kKivBasMovingChildRights), c.may_not_move_a_child)
        << c.sddl;
    LocalFree(descriptor);
  }
}

// Owned by the Administrators, with the list given.
bool IsProtectedWith(ACL* dacl) {
  SECURITY_DESCRIPTOR descriptor;
  EXPECT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof(administrators);
  EXPECT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
  EXPECT_TRUE(SetSecurityDescriptorOwner(&descriptor, administrators, FALSE));
  EXPECT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE));
  KivBasTrustedSids trusted;
  EXPECT_OK(KivBasTrustedSids::ToChange(KivBasOwnersKept::kNo, trusted));
  return KivBasIsProtectedDescriptor(&descriptor, trusted.View());
}

TEST(ProtectedDescriptor, RefusesTheNullListAndObjectEntriesThatGrantAChange) {
  EXPECT_FALSE(IsProtectedWith(nullptr));

  // An object entry is judged by its rights alone, whoever it names.
  alignas(DWORD) BYTE buffer[256];
  ACL* acl = reinterpret_cast<ACL*>(buffer);
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof(everyone);
  ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size));
  for (const auto& [mask, judged] : {std::pair{FILE_GENERIC_READ, true}, {FILE_GENERIC_WRITE, false}}) {
    // Not every system can add one, so it is laid out here, with an object type.
    alignas(DWORD) BYTE entry[64] = {};
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_OBJECT_ACE*>(entry);
    const DWORD entry_size = offsetof(ACCESS_ALLOWED_OBJECT_ACE, InheritedObjectType) + GetLengthSid(everyone);
    ace->Header = {ACCESS_ALLOWED_OBJECT_ACE_TYPE, 0, static_cast<WORD>(entry_size)};
    ace->Mask = mask;
    ace->Flags = ACE_OBJECT_TYPE_PRESENT;
    ace->ObjectType = GUID{1, 0, 0, {}};
    CopySid(GetLengthSid(everyone), &ace->InheritedObjectType, everyone);
    ASSERT_TRUE(InitializeAcl(acl, sizeof(buffer), ACL_REVISION_DS));
    ASSERT_TRUE(AddAce(acl, ACL_REVISION_DS, MAXDWORD, ace, entry_size));
    EXPECT_EQ(IsProtectedWith(acl), judged) << mask;
  }
}

TEST(ProtectedDescriptor, RefusesWhatIsNoDescriptor) {
  KivBasTrustedSids trusted;
  ASSERT_OK(KivBasTrustedSids::ToChange(KivBasOwnersKept::kNo, trusted));
  EXPECT_FALSE(KivBasIsProtectedDescriptor(nullptr, trusted.View()));
  SECURITY_DESCRIPTOR bad{};
  EXPECT_FALSE(KivBasIsProtectedDescriptor(&bad, trusted.View()));
}

}  // namespace
