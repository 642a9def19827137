#pragma once

#include "base/containers/byte_view.h"
#include "base/native/windows.h"
#include "base/object/owner_ptr.h"
#include "base/text/string.h"

class KivBasRegKeyHandle;
class KivBasRegSubkeyEnumerator;
struct KivBasRegValue;

// One view, and any of the two flags. Both flags concern only a 32-bit process on 64-bit Windows.
enum class KivBasRegOptions : uint32_t {
  kDefaultView = 0,
  kView32 = 1,
  kView64 = 2,
  kNativeView = 4,
  kCreateNamesWithNul = 0x10,  // Opening a missing key whose name holds a NUL creates it.
  kMapWow6432Node = 0x20,      // Before Windows 7, a Wow6432Node component selects the 32-bit view.
};

constexpr KivBasRegOptions operator|(KivBasRegOptions a, KivBasRegOptions b) {
  return KivBasRegOptions{static_cast<uint32_t>(a) | static_cast<uint32_t>(b)};
}

// `view` on 64-bit Windows, and the default one where there is no other.
KivBasRegOptions KivBasRegViewIfAny(KivBasRegOptions view);

// A cursor in the registry. It starts at a root such as HKEY_LOCAL_MACHINE, or where its parent stands, and each
// successful Open or Create moves it further down; a failed one leaves it where it was. HKEY_CLASSES_ROOT shows the
// user's classes over the machine's. A parent must outlive its children, and one thread at a time uses them all.
class KivBasRegKey {
 public:
  explicit KivBasRegKey(HKEY root);
  explicit KivBasRegKey(KivBasRegKey* parent);
  KivBasRegKey(const KivBasRegKey&) = delete;
  KivBasRegKey& operator=(const KivBasRegKey&) = delete;
  ~KivBasRegKey();

  KivBasResult SetRoot(HKEY root);
  // The view cannot change while the key is open, nor differ from the parent's.
  KivBasResult SetOptions(KivBasRegOptions options);
  // Goes back to the root or the parent.
  void Close();

  // BAS_E_KEY_NOT_FOUND when there is no such key.
  KivBasResult Open(KivBasStringView path);
  // Both create every missing key of the path, and remove those again when one of them cannot be created.
  KivBasResult Create(KivBasStringView path);
  KivBasResult CreatePath(KivBasStringView path) { return CreatePathTransacted(path, nullptr); }
  KivBasResult CreatePathTransacted(KivBasStringView path, HANDLE transaction);
  bool SubkeyExists(KivBasStringView path);
  // BAS_E_FILE_NOT_FOUND when there is no such key. The empty path is this key itself, and is refused for a root.
  KivBasResult DeleteSubkeyTree(KivBasStringView path) { return DeleteTree(path, nullptr); }

  // The empty name is the key's default value. A missing value gives BAS_E_FILE_NOT_FOUND, one of another type
  // BAS_E_WRONG_TYPE and one of another size BAS_E_BAD_LENGTH.
  bool ValueExists(KivBasStringView name);
  KivBasResult QueryValue(KivBasStringView name, KivBasRegValue& value);
  // Environment references are not expanded.
  KivBasResult ReadString(KivBasStringView name, KivBasStringBuffer text);
  KivBasResult ReadStringTo(KivBasStringView name, KivBasString& text) { return ReadString(name, text); }
  KivBasResult ReadDword(KivBasStringView name, uint32_t& number);
  // Four bytes of any other type read as 0.
  KivBasResult ReadDwordOrZero(KivBasStringView name, uint32_t& number);
  KivBasResult ReadQword(KivBasStringView name, uint64_t& number);
  KivBasResult ReadBinary(KivBasStringView name, KivBasByteVector& bytes);
  // Moves to `path` below HKEY_LOCAL_MACHINE, wherever the key stood, and reads a string there.
  KivBasResult ReadSubkeyString(KivBasStringView path, KivBasStringView name, KivBasRegOptions options,
                                KivBasStringBuffer text);

  KivBasResult SetValue(KivBasStringView name, uint32_t type, KivBasByteView data);
  KivBasResult WriteString(KivBasStringView name, KivBasStringView text);
  KivBasResult WriteDword(KivBasStringView name, uint32_t number);
  KivBasResult WriteQword(KivBasStringView name, uint64_t number);
  KivBasResult WriteBinary(KivBasStringView name, KivBasByteView bytes);
  KivBasResult DeleteValue(KivBasStringView name);
  // Returns once what the key holds is on the disk, as far as the system writes keys when asked.
  KivBasResult Flush();

  // These replace `names`, and only when they succeed.
  KivBasResult EnumSubkeyNames(KivBasStringVector& names);
  KivBasResult EnumValueNames(KivBasStringVector& names);
  // The enumerator stands on the first subkey. This key must outlive it.
  KivBasResult CreateSubkeyEnumerator(KivBasOwnerPtr<KivBasRegSubkeyEnumerator>& enumerator);

  // Both need the backup and restore privileges.
  KivBasResult LoadHive(KivBasStringView file, KivBasStringView subkey);
  void UnloadHive(KivBasStringView subkey);

 private:
  friend class KivBasRegKeyHandle;
  friend class KivBasRegSubkeyEnumerator;

  KivBasResult EnsureHandle();
  bool IsOpen() const;
  KivBasRegKey& Anchor();
  HANDLE GetHandle();
  KivBasResult GetReadHandle(HANDLE transaction, HANDLE& handle);
  KivBasResult GetWriteHandle(HANDLE transaction, HANDLE& handle);
  uint32_t ComputeAccessFlags() const;

  KivBasResult OpenSubkey(KivBasStringView path, HANDLE transaction);
  KivBasResult CreateSubkey(KivBasStringView path, HANDLE transaction);
  KivBasResult CreateComponents(KivBasStringView path, HANDLE transaction);
  KivBasResult DeleteTree(KivBasStringView path, HANDLE transaction);

  KivBasOwnerPtr<KivBasRegKeyHandle> holder_;
  HKEY root_ = nullptr;
  KivBasRegKey* parent_ = nullptr;
  KivBasRegOptions options_ = KivBasRegOptions::kDefaultView;
  bool is_classes_ = false;
};
