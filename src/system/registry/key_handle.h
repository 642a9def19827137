#pragma once

#include "system/registry/native_keys.h"

class KivBasRegKey;

// The native side of one KivBasRegKey, which owns it: its read and write handles, and the calls that show a key below
// HKEY_CLASSES_ROOT as the user's half over the machine's. For any other key these are the plain native calls.
class KivBasRegKeyHandle : public KivBasRegNativeKeys {
 public:
  using KeyOperation = KivBasResult (KivBasRegNativeKeys::*)(HANDLE root, KivBasStringView subkey, KivBasRegAccess);
  enum class Names { kSubkeys, kValues };

  explicit KivBasRegKeyHandle(const KivBasRegKey& owner) : owner_(owner) {}

  bool IsOpen() const { return read_ || write_; }
  // Null when nothing is open.
  HANDLE GetHandle() const { return read_ ? read_.Get() : write_.Get(); }
  // Each opens its handle from the other one when it is missing.
  KivBasResult GetReadHandle(KivBasRegAccess flags, HANDLE& handle);
  KivBasResult GetWriteHandle(KivBasRegAccess flags, HANDLE& handle);
  // Each closes what was open.
  void HoldForReading(KivBasHandle key);
  void HoldForWriting(KivBasHandle key);
  void Close();

  KivBasResult OpenKey(HANDLE root, KivBasStringView subkey, KivBasRegAccess access, KivBasHandle& key);
  KivBasResult CreateKey(HANDLE root, KivBasStringView subkey, KivBasRegAccess access, KivBasHandle& key);
  KivBasResult QueryValue(HANDLE root, KivBasStringView name, KivBasRegValue& value);
  KivBasResult ValueExists(HANDLE root, KivBasStringView name, bool& exists);
  KivBasResult ForBothClassesHalves(KeyOperation operation, HANDLE root, KivBasStringView subkey,
                                    KivBasRegAccess access);
  // Appends in the system's order; the names of both halves come sorted and without repeats.
  KivBasResult EnumNames(HANDLE root, Names kind, KivBasStringVector& names);

 private:
  struct Halves;

  KivBasResult GetClassesPath(HANDLE root, KivBasStringView subkey, KivBasString& path, bool& is_machine);
  KivBasResult OpenClassesPath(KivBasStringView path, KivBasRegAccess access, KivBasHandle& key);
  KivBasResult CreateClassesPath(HKEY hive, KivBasStringView path, HANDLE transaction);
  KivBasResult OpenHalves(HANDLE root, KivBasRegAccess access, Halves& halves);
  HANDLE HalfWithValue(HANDLE root, KivBasStringView name, Halves& halves);
  KivBasResult AppendNames(HANDLE root, Names kind, KivBasStringVector& names);

  const KivBasRegKey& owner_;
  KivBasHandle read_;
  KivBasHandle write_;
};
