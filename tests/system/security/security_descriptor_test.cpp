#include "system/security/security_descriptor.h"

#include "base/native/windows.h"

#include <sddl.h>

#include <cstring>
#include <vector>

#include "base/streams/memory_stream.h"
#include "system/security/descriptor_block.h"
#include "tests/support/pretended_os.h"
#include "tests/support/results.h"
#include "tests/support/scratch_key.h"

namespace {

using enum KivBasSidType;

constexpr SECURITY_INFORMATION kAllParts = 0x1F;
constexpr char kSample[] = "O:BAG:SYD:(D;;GW;;;AN)(A;;GA;;;S-1-5-21-1-2-3-4)(A;OICI;GR;;;WD)S:(ML;OICI;NX;;;LW)";

std::string Sddl(void* descriptor, SECURITY_INFORMATION parts = kAllParts) {
  char* text = nullptr;
  EXPECT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, parts, &text, nullptr));
  std::string copy = text ? text : "";
  LocalFree(text);
  return copy;
}

// The SACLs are compared as bytes, since not every system can write a label as text.
void ExpectBuilds(KivBasSecurityDescriptor& descriptor, const char* sddl) {
  void* parsed = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &parsed, nullptr));
  SECURITY_ATTRIBUTES* attributes = nullptr;
  ASSERT_OK(descriptor.Get(attributes));
  constexpr SECURITY_INFORMATION kPrintable = kAllParts & ~(SACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION);
  EXPECT_EQ(Sddl(attributes->lpSecurityDescriptor, kPrintable), Sddl(parsed, kPrintable));
  const auto sacl_of = [](void* from) {
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    ACL* acl = nullptr;
    GetSecurityDescriptorSacl(from, &present, &acl, &defaulted);
    return present ? std::string(reinterpret_cast<char*>(acl), acl->AclSize) : "";
  };
  EXPECT_EQ(sacl_of(attributes->lpSecurityDescriptor), sacl_of(parsed));
  LocalFree(parsed);
}

KivBasSecurityDescriptor Load(const char* sddl, SECURITY_INFORMATION parts = kAllParts) {
  void* parsed = nullptr;
  EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &parsed, nullptr));
  KivBasSecurityDescriptor descriptor;
  EXPECT_OK(descriptor.LoadFromDescriptor(parsed, parts));
  LocalFree(parsed);
  return descriptor;
}

KivBasSidSpec Known(KivBasSidType type) {
  KivBasSidSpec spec;
  EXPECT_OK(KivBasSidSpec::FromWellKnownType(type, spec));
  return spec;
}

std::vector<uint8_t> SerializedSample() {
  KivBasSecurityDescriptor descriptor = Load(kSample);
  KivBasMemoryStream stream;
  EXPECT_EQ(descriptor.Serialize(stream), BAS_E_NOT_INITIALIZED);
  EXPECT_OK(descriptor.Build());
  EXPECT_OK(descriptor.Serialize(stream));
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

TEST(SecurityDescriptor, BuildsWhatWindowsParsesAndRebuildsAfterAChange) {
  KivBasSecurityDescriptor descriptor;
  ASSERT_OK(descriptor.AddWellKnownAce(kEveryone, GENERIC_READ, kKivBasAceInheritedByChildren));
  ExpectBuilds(descriptor, "D:(A;OICI;GR;;;WD)");

  const auto account = [](uint32_t rid) { return KivBasSidSpec::Init(kOther, 5, {21, rid}); };
  ASSERT_OK(descriptor.AddAce(KivBasAceSpec::Init(Known(kAnonymous), GENERIC_WRITE, KivBasAceKind::kDenied, 0)));
  ASSERT_OK(descriptor.AddAce(KivBasAceSpec::Init(account(1), GENERIC_ALL, KivBasAceKind::kAllowed, 0)));
  ASSERT_OK(descriptor.AddAce(KivBasAceSpec::Init(account(2), GENERIC_ALL, KivBasAceKind::kDenied, 0)));
  ASSERT_OK(descriptor.AddAce(KivBasAceSpec::Init(account(3), GENERIC_ALL, KivBasAceKind::kAllowed, 0)));
  descriptor.SetOwner(Known(kAdministrators));
  descriptor.SetGroup(Known(kLocalSystem));
  KivBasMandatoryLabel label;
  ASSERT_OK(KivBasAceSpec::InitMandatoryLabel(KivBasIntegrityLevel::kLow, OBJECT_INHERIT_ACE, label));
  descriptor.SetLabel(label);
  const std::string without_label =
      "O:BAG:SYD:(D;;GA;;;S-1-5-21-2)(D;;GW;;;AN)(A;;GA;;;S-1-5-21-3)(A;;GA;;;S-1-5-21-1)(A;OICI;GR;;;WD)";
  ExpectBuilds(descriptor, (without_label + "S:(ML;OI;NX;;;LW)").c_str());

  KivBasSecurityDescriptor clone;
  ASSERT_OK(descriptor.Clone(clone));
  const PretendedOs xp(5, 1, KivBasArchitecture::kX86);
  ExpectBuilds(clone, without_label.c_str());
}

TEST(SecurityDescriptor, LoadsOnlyThePartsAskedFor) {
  KivBasSecurityDescriptor whole = Load(kSample);
  ExpectBuilds(whole, kSample);
  KivBasSecurityDescriptor part = Load(kSample, GROUP_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION);
  ExpectBuilds(part, "G:SYS:(ML;OICI;NX;;;LW)");
}

TEST(SecurityDescriptor, MergingKeepsTheTargetsEntriesForOtherIdentities) {
  const ScratchKey key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KivSecurityTest", KEY_WOW64_64KEY);
  const auto object = KivBasSecurableObject::RegistryKey(L"\\REGISTRY\\MACHINE\\SOFTWARE\\KivSecurityTest");
  const auto stored = [&] {
    BYTE descriptor[1024];
    DWORD size = sizeof(descriptor);
    EXPECT_EQ(RegGetKeySecurity(key.handle(), DACL_SECURITY_INFORMATION, descriptor, &size), 0);
    return Sddl(descriptor, DACL_SECURITY_INFORMATION);
  };
  ASSERT_OK(Load("D:(A;;KA;;;BA)(A;;KA;;;WD)").ApplyToObject(object));
  EXPECT_EQ(stored(), "D:(A;;KA;;;BA)(A;;KA;;;WD)");
  ASSERT_OK(KivBasApplySecurityToObject(Load("D:(A;;KR;;;WD)(A;;KR;;;RC)"), object));
  EXPECT_EQ(stored(), "D:(A;;KR;;;WD)(A;;KR;;;RC)(A;;KA;;;BA)");

  SECURITY_DESCRIPTOR open;
  InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE);
  ASSERT_EQ(RegSetKeySecurity(key.handle(), DACL_SECURITY_INFORMATION, &open), 0);
  const std::string before = stored();
  EXPECT_EQ(Load("D:(A;;KA;;;BA)").ApplyToObject(object), KIV_S_NO_SECURITY);
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(Load(kSample).ApplyToObject(KivBasSecurableObject::File(L"C:\\no such file")), BAS_E_FILE_NOT_FOUND);
}

TEST(SecurityDescriptor, SurvivesAStream) {
  const std::vector<uint8_t> form = SerializedSample();
  KivBasMemoryStream stream(form);
  KivBasSecurityDescriptor copy;
  ASSERT_OK(copy.Deserialize(stream));
  ExpectBuilds(copy, kSample);
}

TEST(SecurityDescriptor, RefusesAStreamThatPointsOutsideItself) {
  constexpr size_t kSize = 4;
  constexpr size_t kBlock = 12;
  constexpr size_t kDescriptor = kBlock + offsetof(KivBasDescriptorHead, descriptor);
  constexpr size_t kOwnerField = kDescriptor + offsetof(SECURITY_DESCRIPTOR, Owner);
  constexpr size_t kDaclField = kDescriptor + offsetof(SECURITY_DESCRIPTOR, Dacl);
  const std::vector<uint8_t> good = SerializedSample();
  ASSERT_GT(good.size(), kBlock + sizeof(KivBasDescriptorHead));
  const uint16_t size = good.size() - kBlock;
  const size_t owner = kBlock + good[kOwnerField];
  const size_t dacl = kBlock + good[kDaclField];
  const struct {
    const char* what;
    size_t offset;
    uint16_t value;
  } cases[] = {
      {"a block shorter than its head", kSize, 8},
      {"a block that ends inside the list", kSize, static_cast<uint16_t>(size - 4)},
      {"an enormous block", kSize + 2, 0x7FFF},
      {"the descriptor elsewhere", kBlock + offsetof(SECURITY_ATTRIBUTES, lpSecurityDescriptor), 0x4000},
      {"a self-relative descriptor", kDescriptor + offsetof(SECURITY_DESCRIPTOR, Control), SE_SELF_RELATIVE},
      {"an unknown revision", kDescriptor + offsetof(SECURITY_DESCRIPTOR, Revision), 9},
      {"the owner past the end", kOwnerField + 2, 0xFFFF},
      {"the owner inside the head", kOwnerField, 12},
      {"an owner of 200 parts", owner, 0xC801},
      {"the list in the last bytes", kDaclField, static_cast<uint16_t>(size - 4)},
      {"a list longer than the block", dacl + offsetof(ACL, AclSize), 0x1000},
      {"more entries than there are", dacl + offsetof(ACL, AceCount), 4},
      {"an entry longer than the list", dacl + sizeof(ACL) + offsetof(ACE_HEADER, AceSize), 0x1000},
      {"an entry of no size", dacl + sizeof(ACL) + offsetof(ACE_HEADER, AceSize), 0},
      {"a SID longer than its entry", dacl + sizeof(ACL) + offsetof(ACCESS_DENIED_ACE, SidStart), 0x0501},
  };
  for (const auto& [what, offset, value] : cases) {
    std::vector<uint8_t> form = good;
    std::memcpy(&form[offset], &value, sizeof(value));
    KivBasMemoryStream stream(form);
    EXPECT_EQ(KivBasSecurityDescriptor().Deserialize(stream), BAS_E_INVALIDARG) << what;
  }
}

}  // namespace
