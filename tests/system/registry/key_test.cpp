#include "system/registry/key.h"

#include <string>
#include <vector>

#include "base/streams/memory_stream.h"
#include "system/registry/native_keys.h"
#include "system/registry/queries.h"
#include "system/registry/subkey_enumerator.h"
#include "system/registry/value.h"
#include "tests/support/pretended_os.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_key.h"

namespace {

using namespace std::literals;
using enum KivBasRegOptions;
using Names = std::vector<std::wstring>;

Names ToNames(const KivBasStringVector& strings) {
  Names names;
  for (const KivBasString& name : strings) names.push_back(ToStd(name));
  return names;
}

Names Enumerate(KivBasRegKey& key) {
  KivBasOwnerPtr<KivBasRegSubkeyEnumerator> subkeys;
  EXPECT_OK(key.CreateSubkeyEnumerator(subkeys));
  Names names;
  for (KivBasStringView name; subkeys->Current(name) == BAS_OK; (void)subkeys->MoveNext()) names.push_back(ToStd(name));
  EXPECT_EQ(subkeys->MoveNext(), BAS_S_NO_MORE_ITEMS);
  return names;
}

std::wstring TextOf(KivBasRegKey& key, KivBasStringView name) {
  KivBasString text;
  EXPECT_OK(key.ReadString(name, text));
  return ToStd(text);
}

class RegKey : public testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(key_.Open(scratch_.path())); }

  ScratchKey scratch_{HKEY_CURRENT_USER, L"Software\\KivKeyTest"};
  KivBasRegKey key_{HKEY_CURRENT_USER};
};

TEST_F(RegKey, MovesDownAndStaysWhereItIsWhenAnOpenFails) {
  scratch_.SetText(L"a\\b", L"", L"at b");
  ASSERT_OK(key_.Open(L"A"));
  EXPECT_TRUE(key_.SubkeyExists(L"b"));
  ASSERT_OK(key_.Open(L"b"));
  for (auto path : {L"missing", L"missing\\deeper", L"\\rooted"}) EXPECT_EQ(key_.Open(path), BAS_E_KEY_NOT_FOUND);
  EXPECT_EQ(TextOf(key_, L""), L"at b");

  KivBasRegKey child(&key_);
  EXPECT_EQ(TextOf(child, L""), L"at b");
  key_.Close();
  EXPECT_TRUE(child.SubkeyExists(scratch_.path()));
}

TEST_F(RegKey, AnOverLongNameIsRefusedAndNotCut) {
  // Cut to 16 bits of bytes, this name would be "a".
  const std::wstring name(0x8001, L'a');
  scratch_.SetText(L"a", L"v", L"");
  scratch_.SetText(L"", L"a", L"kept");
  EXPECT_EQ(key_.Open(name), BAS_E_BAD_LENGTH);
  EXPECT_EQ(key_.DeleteSubkeyTree(name), BAS_E_BAD_LENGTH);
  EXPECT_EQ(key_.DeleteValue(name), BAS_E_BAD_LENGTH);
  EXPECT_TRUE(scratch_.Has(L"a"));
  EXPECT_EQ(TextOf(key_, L"a"), L"kept");
}

TEST_F(RegKey, CreateRemovesOnlyItsOwnKeysWhenItFails) {
  scratch_.SetText(L"a", L"v", L"");
  EXPECT_TRUE(Failed(key_.Create(L"a\\b\\c\\" + std::wstring(300, L'x'))));
  EXPECT_TRUE(scratch_.Has(L"a"));
  EXPECT_FALSE(scratch_.Has(L"a\\b"));

  ASSERT_OK(key_.Create(L"a\\b\\Wow6432Node\\WOW6432NODE\\c"));
  EXPECT_OK(key_.WriteDword(L"n", 1));
  EXPECT_TRUE(scratch_.Has(L"a\\b\\Wow6432Node\\c"));
  EXPECT_TRUE(key_.ValueExists(L"n"));
  EXPECT_OK(key_.DeleteValue(L"n"));
  EXPECT_FALSE(key_.ValueExists(L"n"));
}

TEST_F(RegKey, TextDataAlwaysEndsInItsNuls) {
  const struct {
    DWORD type;
    std::string_view stored;
    std::wstring_view read;
  } cases[] = {
      {REG_SZ, "a\0b\0"sv, L"ab\0"sv},
      {REG_SZ, "a\0\0\0"sv, L"a\0"sv},
      {REG_EXPAND_SZ, "a\0b"sv, L"a\0"sv},
      {REG_SZ, "a"sv, L""sv},
      {REG_MULTI_SZ, "a\0"sv, L"a\0\0"sv},
      {REG_MULTI_SZ, "a\0\0\0b\0"sv, L"a\0b\0\0"sv},
      {REG_MULTI_SZ, "a\0\0\0b\0\0\0"sv, L"a\0b\0\0"sv},
      {REG_MULTI_SZ, "a\0\0\0\0\0"sv, L"a\0\0"sv},
      {REG_BINARY, "a\0"sv, L"a"sv},
  };
  for (const auto& [type, stored, read] : cases) {
    scratch_.Set(L"", L"v", type, stored);
    KivBasRegValue value;
    ASSERT_OK(key_.QueryValue(L"v", value));
    EXPECT_EQ(ToStd(value.Units()), read);
    EXPECT_EQ(value.data.Size(), read.size() * sizeof(wchar_t));
  }
  scratch_.Set(L"", L"v", REG_SZ, "");
  EXPECT_EQ(TextOf(key_, L"v"), L"");
}

TEST_F(RegKey, TypedReadsCheckTypeAndSize) {
  scratch_.Set(L"", L"big", REG_DWORD_BIG_ENDIAN, "\1\2\3\4");
  scratch_.Set(L"", L"short", REG_DWORD, "\1\2");
  scratch_.Set(L"", L"bytes", REG_BINARY, "\1\2\3\4");
  ASSERT_OK(key_.WriteQword(L"long", 1));
  uint32_t number = 0;
  EXPECT_OK(key_.ReadDword(L"big", number));
  EXPECT_EQ(number, 0x01020304u);
  EXPECT_EQ(key_.ReadDword(L"short", number), BAS_E_BAD_LENGTH);
  EXPECT_EQ(key_.ReadDword(L"bytes", number), BAS_E_WRONG_TYPE);
  EXPECT_EQ(key_.ReadDword(L"missing", number), BAS_E_FILE_NOT_FOUND);
  EXPECT_OK(key_.ReadDwordOrZero(L"bytes", number));
  EXPECT_EQ(number, 0u);
  EXPECT_EQ(key_.ReadDwordOrZero(L"long", number), BAS_E_BAD_LENGTH);
  KivBasString text;
  KivBasByteVector bytes;
  uint64_t long_number = 0;
  EXPECT_EQ(key_.ReadString(L"bytes", text), BAS_E_WRONG_TYPE);
  EXPECT_EQ(key_.ReadBinary(L"big", bytes), BAS_E_WRONG_TYPE);
  EXPECT_EQ(key_.ReadQword(L"big", long_number), BAS_E_WRONG_TYPE);
}

TEST_F(RegKey, ListsLongNamesAndReadsLongValues) {
  EXPECT_EQ(Enumerate(key_), Names());
  const std::wstring name(200, L'n');
  const std::wstring text(5000, L'\x0416');
  scratch_.SetText(L"a", L"v", L"");
  scratch_.SetText(name, L"v", L"");
  ASSERT_OK(key_.WriteString(name, text));
  EXPECT_EQ(TextOf(key_, name), text);
  EXPECT_TRUE(key_.ValueExists(name));

  KivBasStringVector names;
  ASSERT_OK(key_.EnumSubkeyNames(names));
  EXPECT_EQ(ToNames(names), (Names{L"a", name}));
  EXPECT_EQ(Enumerate(key_), (Names{L"a", name}));
  ASSERT_OK(key_.EnumValueNames(names));
  EXPECT_EQ(ToNames(names), Names{name});
  ASSERT_OK(KivBasRegKey(HKEY_CURRENT_USER).EnumSubkeyNames(names));
  EXPECT_TRUE(names.Contains(L"Software"));
}

TEST_F(RegKey, ATreeDeleteGoesOnPastAKeyThatItCannotDelete) {
  for (auto path : {L"t\\a\\deep", L"t\\locked", L"t\\z"}) scratch_.SetText(path, L"v", L"");
  HKEY locked = nullptr;
  ASSERT_EQ(RegOpenKeyExW(scratch_.handle(), L"t\\locked", 0, WRITE_DAC, &locked), 0);
  const auto set_dacl = [&](ACL* acl) {
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
    EXPECT_EQ(RegSetKeySecurity(locked, DACL_SECURITY_INFORMATION, &descriptor), 0);
  };
  ACL nobody;
  InitializeAcl(&nobody, sizeof(nobody), ACL_REVISION);
  set_dacl(&nobody);
  EXPECT_TRUE(Failed(key_.DeleteSubkeyTree(L"t")));
  set_dacl(nullptr);
  RegCloseKey(locked);
  EXPECT_FALSE(scratch_.Has(L"t\\a") || scratch_.Has(L"t\\z"));
  EXPECT_TRUE(scratch_.Has(L"t\\locked"));

  EXPECT_OK(key_.DeleteSubkeyTree(L"t"));
  EXPECT_EQ(key_.DeleteSubkeyTree(L"t"), BAS_E_FILE_NOT_FOUND);
  EXPECT_EQ(KivBasRegKey(HKEY_CURRENT_CONFIG).DeleteSubkeyTree(L""), BAS_E_INVALIDARG);
}

TEST_F(RegKey, DeletingATreeLeavesTheTargetOfALink) {
  scratch_.SetText(L"target\\below", L"v", L"kept");
  scratch_.SetText(L"tree", L"v", L"");
  HKEY link = nullptr;
  ASSERT_EQ(RegCreateKeyExW(scratch_.handle(), L"tree\\link", 0, nullptr, REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS,
                            nullptr, &link, nullptr),
            0);
  KivBasString target;
  ASSERT_OK(KivBasRegNativeKeys().QueryKeyName(scratch_.handle(), target));
  ASSERT_OK(target.Append(L"\\target"));
  const KivBasByteView bytes = KivBasBytesOf(target);
  ASSERT_EQ(RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, bytes.Data(), bytes.Size()), 0);
  RegCloseKey(link);
  ASSERT_TRUE(scratch_.Has(L"tree\\link\\below"));

  EXPECT_OK(key_.DeleteSubkeyTree(L"tree"));
  EXPECT_FALSE(scratch_.Has(L"tree"));
  EXPECT_TRUE(scratch_.Has(L"target\\below"));
}

TEST_F(RegKey, AViewMustSuitTheSystemTheRootAndWhatIsOpen) {
  EXPECT_EQ(key_.SetOptions(kView64), BAS_E_NOT_SUPPORTED);
  EXPECT_EQ(KivBasRegKey(&key_).SetOptions(kView32), BAS_E_NOT_SUPPORTED);
  EXPECT_EQ(KivBasRegKey(HKEY_CURRENT_USER).SetOptions(kNativeView), KIV_E_REG_ROOT_NOT_ALLOWED);
  KivBasRegKey native(HKEY_USERS);
  ASSERT_OK(native.SetOptions(kNativeView));
  EXPECT_EQ(native.SetRoot(HKEY_CLASSES_ROOT), KIV_E_REG_ROOT_NOT_ALLOWED);
  EXPECT_EQ(KivBasRegKey(HKEY{}).Open(L"a"), BAS_E_INVALID_HANDLE);
  EXPECT_TRUE(Failed(KivBasRegKey(HKEY_DYN_DATA).Open(L"")));

  const PretendedOs x86(6, 1, KivBasArchitecture::kX86);
  EXPECT_EQ(KivBasRegKey(HKEY_LOCAL_MACHINE).SetOptions(kView32), KIV_E_REG_VIEW_NEEDS_64BIT);
}

TEST_F(RegKey, AnOpenCreatesOnlyNamesWithANulAndOnlyWhenAsked) {
  const std::wstring hidden(L"a\0b"sv);
  EXPECT_FALSE(key_.SubkeyExists(hidden));
  ASSERT_OK(key_.SetOptions(kCreateNamesWithNul));
  EXPECT_FALSE(key_.SubkeyExists(L"ab"));
  EXPECT_TRUE(key_.SubkeyExists(hidden));
  EXPECT_OK(key_.DeleteSubkeyTree(hidden));
}

TEST_F(RegKey, BeforeWindows7AWow6432NodeSelectsThe32BitView) {
  const ScratchKey in_32(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KivMapTest", KEY_WOW64_32KEY);
  in_32.SetText(L"", L"v", L"32");
  scratch_.SetText(L"a\\b", L"v", L"user");
  const PretendedOs vista(6, 0, KivBasArchitecture::kX64);
  KivBasString text;
  EXPECT_OK(KivBasRegKey(HKEY_USERS)
                .ReadSubkeyString(L"SOFTWARE\\Wow6432Node\\KivMapTest", L"v", kView64 | kMapWow6432Node, text));
  EXPECT_EQ(text, L"32");
  ASSERT_OK(key_.SetOptions(kMapWow6432Node));
  ASSERT_OK(key_.Open(L"a\\b"));
  EXPECT_EQ(TextOf(key_, L"v"), L"user");
}

TEST(RegRoots, OpenTheirObjectsOnceAndLeaveAnyOtherHandleAlone) {
  const HKEY kPerformanceText = reinterpret_cast<HKEY>(0x80000050);
  const HKEY kPerformanceNlsText = reinterpret_cast<HKEY>(0x80000060);
  const struct {
    HKEY root;
    const wchar_t* name;
  } opened[] = {
      {HKEY_LOCAL_MACHINE, L"\\REGISTRY\\MACHINE"},
      {HKEY_USERS, L"\\REGISTRY\\USER"},
      {HKEY_CLASSES_ROOT, L"\\REGISTRY\\MACHINE\\SOFTWARE\\Classes"},
  };
  KivBasRegNativeKeys keys;
  for (const auto& [root, name] : opened) {
    HANDLE first = root, second = root;
    ASSERT_OK(keys.GetRootHandle(first)) << name;
    ASSERT_OK(keys.GetRootHandle(second));
    EXPECT_EQ(first, second) << "one handle for each root";
    KivBasString full_name;
    ASSERT_OK(keys.QueryKeyName(first, full_name)) << name;
    EXPECT_EQ(_wcsicmp(full_name.CStr(), name), 0) << ToStd(full_name);
  }
  KivBasString user;
  ASSERT_OK(keys.QueryKeyName(HKEY_CURRENT_USER, user));
  constexpr std::wstring_view kUserPrefix = L"\\REGISTRY\\USER\\S-1-5-";
  EXPECT_EQ(_wcsnicmp(user.CStr(), kUserPrefix.data(), kUserPrefix.size()), 0) << ToStd(user);

  // These roots exist only in the Win32 layer. The key of the texts answers with a value that is no handle: a cache
  // that kept it would close that value at its end, by then perhaps somebody else's handle.
  for (HKEY root : {HKEY_PERFORMANCE_DATA, kPerformanceText, kPerformanceNlsText, HKEY_DYN_DATA}) {
    HANDLE handle = root;
    EXPECT_TRUE(Failed(keys.GetRootHandle(handle))) << root;
    EXPECT_EQ(handle, root);
  }
  HANDLE none = nullptr;
  EXPECT_EQ(keys.GetRootHandle(none), BAS_E_INVALID_HANDLE);

  KivBasHandle software;
  ASSERT_OK(keys.OpenKeyNt(HKEY_LOCAL_MACHINE, L"Software", {KEY_READ}, software));
  {
    KivBasRegNativeKeys other;
    HANDLE handle = software.Get();
    ASSERT_OK(other.GetRootHandle(handle));
    EXPECT_EQ(handle, software.Get());
  }
  KivBasString name;
  EXPECT_OK(keys.QueryKeyName(software.Get(), name)) << "a cache closes only the handles that it opened";

  // Named by its path, the key of the texts is no key either.
  constexpr KivBasStringView kTexts = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib\\009";
  KivBasRegKey texts(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(texts.Open(kTexts), BAS_E_NOT_SUPPORTED);
  EXPECT_EQ(texts.Create(kTexts), BAS_E_NOT_SUPPORTED);
  EXPECT_TRUE(texts.SubkeyExists(L"SOFTWARE")) << "the key stays where it was";
  KivBasString full_path;
  ASSERT_OK(full_path.Concat(L"\\REGISTRY\\MACHINE\\", kTexts));
  EXPECT_EQ(KivBasRegReadStringByPath(full_path, L"Counter", KivBasRegPathView::kOwn, name), BAS_E_NOT_SUPPORTED);
}

TEST(RegClasses, ShowsTheUsersHalfOverTheMachines) {
  const ScratchKey user(HKEY_CURRENT_USER, L"Software\\Classes\\KivTest", KEY_WOW64_64KEY);
  const ScratchKey machine(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\KivTest", KEY_WOW64_64KEY);
  user.SetText(L"", L"both", L"user");
  machine.SetText(L"", L"both", L"machine");
  machine.SetText(L"", L"only", L"machine");
  for (auto path : {L"shared\\deep", L"u"}) user.SetText(path, L"v", L"");
  for (auto path : {L"shared\\deep", L"m"}) machine.SetText(path, L"v", L"");

  KivBasRegKey key(HKEY_CLASSES_ROOT);
  ASSERT_OK(key.SetOptions(kView64));
  ASSERT_OK(key.Open(L"KivTest"));
  EXPECT_EQ(TextOf(key, L"both"), L"user");
  EXPECT_EQ(TextOf(key, L"only"), L"machine");
  EXPECT_TRUE(key.ValueExists(L"only"));
  EXPECT_EQ(Enumerate(key), (Names{L"m", L"shared", L"u"}));

  EXPECT_OK(KivBasRegKey(&key).Create(L"new\\key"));
  EXPECT_TRUE(machine.Has(L"new\\key"));
  for (auto path : {L"shared", L"m", L"u", L"new"}) EXPECT_OK(key.DeleteSubkeyTree(path));
  EXPECT_FALSE(user.Has(L"shared") || machine.Has(L"shared"));
  EXPECT_EQ(Enumerate(key), Names());
}

TEST(RegReadStringByPath, TakesOnlyATerminatedStringFromTheViewAskedFor) {
  const ScratchKey key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KivPathTest", KEY_WOW64_64KEY);
  key.SetText(L"", L"good", L"text");
  key.SetText(L"", L"expandable", L"text", REG_EXPAND_SZ);
  key.Set(L"", L"open", REG_SZ, "a\0"sv);
  key.Set(L"", L"odd", REG_SZ, "\0\0\0"sv);
  key.Set(L"", L"empty", REG_SZ, "");
  const KivBasStringView path = L"\\REGISTRY\\MACHINE\\SOFTWARE\\KivPathTest";
  KivBasString text;
  EXPECT_OK(KivBasRegReadStringByPath(path, L"good", KivBasRegPathView::k64Bit, text));
  EXPECT_EQ(text, L"text");
  EXPECT_EQ(KivBasRegReadStringByPath(path, L"good", KivBasRegPathView::kOwn, text), BAS_E_FILE_NOT_FOUND);
  for (auto name : {L"expandable", L"open", L"odd", L"empty"}) {
    EXPECT_EQ(KivBasRegReadStringByPath(path, name, KivBasRegPathView::k64Bit, text), BAS_E_WRONG_TYPE);
  }
}

TEST(RegValue, TravelsAsTypeSizeAndData) {
  const uint8_t form[] = {REG_BINARY, 2, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD};
  KivBasMemoryStream in(form);
  KivBasMemoryStream out;
  KivBasRegValue value;
  ASSERT_OK(value.ReadFrom(in));
  ASSERT_OK(value.WriteTo(out));
  EXPECT_EQ(value.type, REG_BINARY + 0u);
  EXPECT_TRUE(out.Bytes() == form);
}

}  // namespace
