#pragma once

#include "base/containers/byte_view.h"
#include "base/native/handle.h"
#include "base/outcomes.h"
#include "base/text/string.h"
#include "system/registry/root_cache.h"
#include "system/registry/value.h"

// The top four bits of an access word are ours, and never reach the system. Both flags concern only a 32-bit process on
// 64-bit Windows.
inline constexpr uint32_t kKivBasRegCreateNamesWithNul = 0x10000000;
inline constexpr uint32_t kKivBasRegMapWow6432Node = 0x20000000;

// What an enumeration answers past its last index: the warning ERROR_NO_MORE_ITEMS.
inline constexpr KivBasResult BAS_W_REG_END_OF_LIST{0x80070103};

// Whether a native open failed because there is no such key. A path that the registry cannot parse names none either.
inline bool KivBasRegIsMissingKey(KivBasResult result) {
  return KivBasIsNotThere(result) || result == KivBasErrorFromWin32(ERROR_BAD_PATHNAME);
}

// How a key is opened or created.
struct KivBasRegAccess {
  KivBasRegAccess With(ACCESS_MASK rights) const { return {word | rights, transaction}; }

  uint32_t word = 0;
  HANDLE transaction = nullptr;
};

struct KivBasRegValueInfo {
  KivBasString name;
  uint32_t type = 0;
  uint32_t size = 0;  // For a text type, with room for a NUL that the data may lack.
};

// The native registry calls. Each `root` is a predefined value or an open key, and the empty subkey is the root itself.
// Handles that are given out belong to the caller. Any thread may use it.
class KivBasRegNativeKeys : public KivBasRegRootCache {
 public:
  KivBasResult OpenKeyNt(HANDLE root, KivBasStringView subkey, KivBasRegAccess access, KivBasHandle& key);
  // Creates one level, or opens the key that is there.
  KivBasResult CreateKeyNt(HANDLE root, KivBasStringView subkey, KivBasRegAccess access, KivBasHandle& key);
  // Fails for a key that has subkeys.
  KivBasResult DeleteKeyNt(HANDLE root, KivBasStringView subkey, KivBasRegAccess access);
  // A subkey that cannot be deleted stays with its parents; all others go.
  KivBasResult DeleteTreeNt(HANDLE root, KivBasStringView subkey, KivBasRegAccess access);

  KivBasResult QueryKeyName(HANDLE root, KivBasString& full_name);
  KivBasResult GetRelativePath(HANDLE root, KivBasString& path, bool& is_machine);
  KivBasResult EnumSubkeyNt(HANDLE root, uint32_t index, KivBasString& name);
  KivBasResult EnumValueNt(HANDLE root, uint32_t index, KivBasRegValueInfo& value);

  KivBasResult ValueExistsNt(HANDLE root, KivBasStringView name, bool& exists);
  KivBasResult QueryValueNt(HANDLE root, KivBasStringView name, KivBasRegValue& value);
  KivBasResult SetValueNt(HANDLE root, KivBasStringView name, uint32_t type, KivBasByteView data);
  KivBasResult DeleteValueNt(HANDLE root, KivBasStringView name);
  KivBasResult FlushNt(HANDLE root);

  KivBasResult LoadHiveNt(HANDLE root, KivBasStringView file, KivBasStringView subkey);
  KivBasResult UnloadHiveNt(HANDLE root, KivBasStringView subkey);

 private:
  struct Target;

  KivBasResult Locate(HANDLE root, KivBasStringView subkey, KivBasRegAccess access, Target& target);
  KivBasResult MapWow64Path(Target& target);
  KivBasResult MapClassesPath(Target& target);
  KivBasResult QueryFullName(const Target& target, KivBasString& full_name);
};
