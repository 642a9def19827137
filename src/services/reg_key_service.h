#pragma once

#include "base/object/ref_ptr.h"
#include "system/registry/key.h"

// A KivBasRegKey behind operations that a test can replace. Open and Create move it, so it serves one thread at a time.
class KivBasRegKeyService : public KivBasRefObject {
 public:
  explicit KivBasRegKeyService(HKEY root) : key_(root) {}

  virtual KivBasResult Open(KivBasStringView path) { return key_.Open(path); }
  virtual KivBasResult Create(KivBasStringView path) { return key_.Create(path); }
  virtual KivBasResult EnumSubkeyNames(KivBasStringVector& names) { return key_.EnumSubkeyNames(names); }
  virtual KivBasResult EnumValueNames(KivBasStringVector& names) { return key_.EnumValueNames(names); }

  virtual KivBasResult ReadBinary(KivBasStringView name, KivBasByteVector& bytes) {
    return key_.ReadBinary(name, bytes);
  }
  virtual KivBasResult ReadString(KivBasStringView name, KivBasStringBuffer text);
  virtual KivBasResult ReadDword(KivBasStringView name, uint32_t& number) { return key_.ReadDword(name, number); }
  virtual KivBasResult ReadQword(KivBasStringView name, uint64_t& number) { return key_.ReadQword(name, number); }

  virtual KivBasResult WriteDword(KivBasStringView name, uint32_t number) { return key_.WriteDword(name, number); }
  virtual KivBasResult WriteQword(KivBasStringView name, uint64_t number) { return key_.WriteQword(name, number); }
  virtual KivBasResult WriteBinary(KivBasStringView name, KivBasByteView bytes) {
    return key_.WriteBinary(name, bytes);
  }
  virtual KivBasResult WriteString(KivBasStringView name, KivBasStringView text) {
    return key_.WriteString(name, text);
  }

  // BAS_E_KEY_NOT_FOUND when there is no such key, which is what the product modules test for.
  virtual KivBasResult DeleteSubkeyTree(KivBasStringView path);
  virtual KivBasResult DeleteValue(KivBasStringView name) { return key_.DeleteValue(name); }

  // One Create for each component that is not empty, up to the first that fails.
  virtual KivBasResult CreateEachComponent(KivBasStringView path);
  virtual bool Is64BitWindows();
  virtual KivBasResult SetOptions(KivBasRegOptions options) { return key_.SetOptions(options); }
  virtual KivBasResult Close();
  virtual bool ValueExists(KivBasStringView name) { return key_.ValueExists(name); }

 private:
  KivBasRegKey key_;
};

// A lack of memory leaves `service` null.
KivBasResult KivBasCreateRegKeyService(HKEY root, KivBasRefPtr<KivBasRegKeyService>& service);
