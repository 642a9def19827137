#include "system/registry/native_keys.h"

#include "base/containers/local_buffer.h"
#include "base/native/counted_string.h"
#include "base/native/nt_api.h"
#include "base/native/ntdll_registry.h"
#include "base/native/os_info.h"
#include "system/files/nt_path.h"
#include "system/registry/key_paths.h"

namespace {

constexpr uint32_t kOwnFlags = 0xF0000000;
constexpr uint32_t kOpenLinkItself = 0x40000000;

// The answer to a query. Most fit into the object; a longer one is asked for again, for as long as it keeps growing.
template <typename Information>
class Answer {
 public:
  template <typename Query>
  KivBasResult Ask(Query query) {
    ULONG needed = 0;
    NTSTATUS status = query(buffer_.Data(), buffer_.Capacity(), &needed);
    while (status == STATUS_BUFFER_OVERFLOW && needed > buffer_.Capacity()) {
      KIV_TRY(buffer_.Reserve(needed));
      status = query(buffer_.Data(), buffer_.Capacity(), &needed);
    }
    return NtResult(status);
  }

  const Information* operator->() const { return reinterpret_cast<const Information*>(buffer_.Data()); }
  KivBasStringView Name() const { return {&(*this)->Name[0], (*this)->NameLength / sizeof(wchar_t)}; }

 private:
  KivBasLocalBuffer<uint8_t, 256> buffer_;
};

// Object attributes together with the name to which they point.
class KeyName {
 public:
  KivBasResult Set(HANDLE root, KivBasStringView subkey) {
    attributes_.RootDirectory = root;
    return BasCountedStringOf(subkey, name_);
  }
  void DoNotFollow() { attributes_.Attributes |= OBJ_OPENLINK; }
  const OBJECT_ATTRIBUTES* Get() const { return &attributes_; }

 private:
  UNICODE_STRING name_{};
  OBJECT_ATTRIBUTES attributes_{.ObjectName = &name_, .Attributes = OBJ_CASE_INSENSITIVE};
};

NTSTATUS Open(const KeyName& name, KivBasRegAccess access, KivBasHandle& key) {
  const ACCESS_MASK rights = access.word & ~kOwnFlags;
  const auto transacted = BasNtApi().ZwOpenKeyTransacted;
  const NTSTATUS status = access.transaction && transacted
                              ? transacted(key.Receive(), rights, name.Get(), access.transaction)
                              : ZwOpenKey(key.Receive(), rights, name.Get());
  return KivBasRegRefusePredefinedKey(status, key);
}

NTSTATUS Create(const KeyName& name, KivBasRegAccess access, KivBasHandle& key) {
  const ACCESS_MASK rights = access.word & ~kOwnFlags;
  const auto transacted = BasNtApi().ZwCreateKeyTransacted;
  const NTSTATUS status =
      access.transaction && transacted
          ? transacted(key.Receive(), rights, name.Get(), 0, nullptr, 0, access.transaction, nullptr)
          : ZwCreateKey(key.Receive(), rights, name.Get(), 0, nullptr, 0, nullptr);
  return KivBasRegRefusePredefinedKey(status, key);
}

bool IsTextType(uint32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

// Where an open or a create goes once the view is applied, with whatever has to live until then.
struct KivBasRegNativeKeys::Target {
  // Moves the root down one component at a time, so that the system applies the view at each level.
  KivBasResult OpenParentComponents() {
    for (size_t end = subkey.FindChar(L'\\'); end != kKivBasNotFound; end = subkey.FindChar(L'\\')) {
      KivBasHandle next;
      KIV_TRY(name.Set(root, subkey.Left(end)));
      KIV_TRY(NtResult(Open(name, access, next)));
      parent = std::move(next);
      root = parent.Get();
      subkey = subkey.Mid(end + 1);
    }
    return BAS_OK;
  }

  HANDLE root = nullptr;
  KivBasStringView subkey;
  KivBasRegAccess access;
  KivBasString mapped;
  KivBasHandle parent;
  KeyName name;
};

KivBasResult KivBasRegNativeKeys::QueryFullName(const Target& target, KivBasString& full_name) {
  KIV_TRY(QueryKeyName(target.root, full_name));
  return KivBasRegAppendSubkey(target.subkey, full_name);
}

KivBasResult KivBasRegNativeKeys::MapWow64Path(Target& target) {
  KivBasString full_name;
  KIV_TRY(QueryFullName(target, full_name));
  const KivBasRegHive hive = KivBasRegHiveOf(full_name);
  if (hive == KivBasRegHive::kOther) return BAS_E_NOT_AVAILABLE;
  if (hive == KivBasRegHive::kUser) return target.OpenParentComponents();
  if (!KivBasRegRemoveWow6432Node(full_name)) return BAS_OK;

  KIV_TRY(KivBasRegRelativePath(full_name, target.mapped));
  target.subkey = target.mapped;
  target.access.word = (target.access.word ^ KEY_WOW64_64KEY) | KEY_WOW64_32KEY;
  target.root = HKEY_LOCAL_MACHINE;
  return GetRootHandle(target.root);
}

// Nobody redirects the native calls of a 64-bit process, so there the 32-bit view is named outright.
KivBasResult KivBasRegNativeKeys::MapClassesPath(Target& target) {
  if (BasOsInfo().process_architecture == KivBasArchitecture::kX86) return BAS_OK;
  KIV_TRY(QueryFullName(target, target.mapped));
  const KivBasResult inserted = KivBasRegInsertWow6432Node(target.mapped);
  if (inserted == BAS_S_ALREADY_PRESENT) {
    KIV_TRY(target.mapped.Concat(L'\\', target.subkey));
    if (KivBasRegRemoveWow6432Node(target.mapped)) target.subkey = target.mapped.Mid(1);
  } else if (inserted == BAS_OK) {
    target.root = nullptr;
    target.subkey = target.mapped;
    target.access.word &= ~KEY_WOW64_32KEY;
  }
  return Failed(inserted) ? inserted : BAS_OK;
}

KivBasResult KivBasRegNativeKeys::Locate(HANDLE root, KivBasStringView subkey, KivBasRegAccess access, Target& target) {
  KIV_TRY(GetRootHandle(root));
  target.root = root;
  target.subkey = subkey;
  target.access = access;
  if (access.word & KEY_WOW64_32KEY) {
    KIV_TRY(MapClassesPath(target));
  } else if ((access.word & kKivBasRegMapWow6432Node) && KivBasIsWow64Process()) {
    KIV_TRY(MapWow64Path(target));
  }
  if (access.word & kOpenLinkItself) target.name.DoNotFollow();
  return target.name.Set(target.root, target.subkey);
}

KivBasResult KivBasRegNativeKeys::OpenKeyNt(HANDLE root, KivBasStringView subkey, KivBasRegAccess access,
                                            KivBasHandle& key) {
  Target target;
  KIV_TRY(Locate(root, subkey, access, target));
  const NTSTATUS status = Open(target.name, target.access, key);
  const bool create = status == STATUS_OBJECT_NAME_NOT_FOUND && (access.word & kKivBasRegCreateNamesWithNul) &&
                      KivBasIsWow64Process() && subkey.Contains(L'\0');
  return NtResult(create ? Create(target.name, target.access, key) : status);
}

KivBasResult KivBasRegNativeKeys::CreateKeyNt(HANDLE root, KivBasStringView subkey, KivBasRegAccess access,
                                              KivBasHandle& key) {
  Target target;
  KIV_TRY(Locate(root, subkey, access, target));
  return NtResult(Create(target.name, target.access, key));
}

KivBasResult KivBasRegNativeKeys::DeleteKeyNt(HANDLE root, KivBasStringView subkey, KivBasRegAccess access) {
  KivBasHandle key;
  KIV_TRY(OpenKeyNt(root, subkey, access.With(DELETE | kOpenLinkItself), key));
  return NtResult(ZwDeleteKey(key.Get()));
}

// Links are deleted and never entered, so the system's limit of 512 levels bounds the recursion.
KivBasResult KivBasRegNativeKeys::DeleteTreeNt(HANDLE root, KivBasStringView subkey, KivBasRegAccess access) {
  KivBasHandle key;
  KIV_TRY(OpenKeyNt(root, subkey, access.With(KEY_READ | kOpenLinkItself), key));
  KivBasString child;
  for (uint32_t kept = 0; Succeeded(EnumSubkeyNt(key.Get(), kept, child));) {
    if (Failed(DeleteTreeNt(key.Get(), child, access))) ++kept;
  }
  key.Reset();
  return DeleteKeyNt(root, subkey, access);
}

KivBasResult KivBasRegNativeKeys::QueryKeyName(HANDLE root, KivBasString& full_name) {
  KIV_TRY(GetRootHandle(root));
  Answer<KEY_NAME_INFORMATION> answer;
  KIV_TRY(answer.Ask([&](auto... buffer) { return ZwQueryKey(root, KeyNameInformation, buffer...); }));
  return full_name.Assign(answer.Name());
}

KivBasResult KivBasRegNativeKeys::GetRelativePath(HANDLE root, KivBasString& path, bool& is_machine) {
  KivBasString full_name;
  KIV_TRY(QueryKeyName(root, full_name));
  is_machine = KivBasRegHiveOf(full_name) == KivBasRegHive::kMachine;
  return KivBasRegRelativePath(full_name, path);
}

KivBasResult KivBasRegNativeKeys::EnumSubkeyNt(HANDLE root, uint32_t index, KivBasString& name) {
  KIV_TRY(GetRootHandle(root));
  Answer<KEY_NODE_INFORMATION> answer;
  KIV_TRY(answer.Ask([&](auto... buffer) { return ZwEnumerateKey(root, index, KeyNodeInformation, buffer...); }));
  return name.Assign(answer.Name());
}

KivBasResult KivBasRegNativeKeys::EnumValueNt(HANDLE root, uint32_t index, KivBasRegValueInfo& value) {
  KIV_TRY(GetRootHandle(root));
  Answer<KEY_VALUE_FULL_INFORMATION> answer;
  KIV_TRY(
      answer.Ask([&](auto... buffer) { return ZwEnumerateValueKey(root, index, KeyValueFullInformation, buffer...); }));
  value.type = answer->Type;
  value.size = answer->DataLength + (IsTextType(answer->Type) ? sizeof(wchar_t) : 0);
  return value.name.Assign(answer.Name());
}

KivBasResult KivBasRegNativeKeys::ValueExistsNt(HANDLE root, KivBasStringView name, bool& exists) {
  KIV_TRY(GetRootHandle(root));
  UNICODE_STRING counted;
  KIV_TRY(BasCountedStringOf(name, counted));
  KEY_VALUE_PARTIAL_INFORMATION head;
  ULONG needed = 0;
  const NTSTATUS status = ZwQueryValueKey(root, &counted, KeyValuePartialInformation, &head, sizeof(head), &needed);
  exists = NtSuccess(status) || (status == STATUS_BUFFER_OVERFLOW && needed != 0);
  return BAS_OK;
}

KivBasResult KivBasRegNativeKeys::QueryValueNt(HANDLE root, KivBasStringView name, KivBasRegValue& value) {
  KIV_TRY(GetRootHandle(root));
  UNICODE_STRING counted;
  KIV_TRY(BasCountedStringOf(name, counted));
  Answer<KEY_VALUE_PARTIAL_INFORMATION> answer;
  KIV_TRY(answer.Ask(
      [&](auto... buffer) { return ZwQueryValueKey(root, &counted, KeyValuePartialInformation, buffer...); }));
  KIV_TRY(value.data.Assign(&answer->Data[0], answer->DataLength));
  value.type = answer->Type;
  return BAS_OK;
}

KivBasResult KivBasRegNativeKeys::SetValueNt(HANDLE root, KivBasStringView name, uint32_t type, KivBasByteView data) {
  KIV_TRY(GetRootHandle(root));
  UNICODE_STRING counted;
  KIV_TRY(BasCountedStringOf(name, counted));
  return NtResult(ZwSetValueKey(root, &counted, 0, type, data.IsEmpty() ? nullptr : data.Data(), data.Size()));
}

KivBasResult KivBasRegNativeKeys::DeleteValueNt(HANDLE root, KivBasStringView name) {
  KIV_TRY(GetRootHandle(root));
  UNICODE_STRING counted;
  KIV_TRY(BasCountedStringOf(name, counted));
  return NtResult(ZwDeleteValueKey(root, &counted));
}

KivBasResult KivBasRegNativeKeys::FlushNt(HANDLE root) {
  KIV_TRY(GetRootHandle(root));
  return NtResult(ZwFlushKey(root));
}

KivBasResult KivBasRegNativeKeys::LoadHiveNt(HANDLE root, KivBasStringView file, KivBasStringView subkey) {
  KIV_TRY(GetRootHandle(root));
  KeyName name;
  KIV_TRY(name.Set(root, subkey));
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(file, nt_path));
  const OBJECT_ATTRIBUTES file_name{.ObjectName = nt_path.Get(), .Attributes = OBJ_CASE_INSENSITIVE};
  return NtResult(ZwLoadKey(name.Get(), &file_name));
}

KivBasResult KivBasRegNativeKeys::UnloadHiveNt(HANDLE root, KivBasStringView subkey) {
  KivBasHandle parent;
  KIV_TRY(OpenKeyNt(root, {}, {KEY_ALL_ACCESS}, parent));
  KeyName name;
  KIV_TRY(name.Set(parent.Get(), subkey));
  return NtResult(ZwUnloadKey(name.Get()));
}
