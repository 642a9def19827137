#pragma once

#include "base/containers/vector.h"
#include "base/native/handle.h"
#include "base/native/windows.h"
#include "base/result.h"
#include "base/text/string_view.h"

// Names something that has a security descriptor. It owns neither the name nor the transaction.
struct KivBasSecurableObject {
  enum class Kind : int32_t { kFile, kDirectory, kRegistryKey };

  static KivBasSecurableObject File(KivBasStringView path) { return {Kind::kFile, path, nullptr}; }
  static KivBasSecurableObject Directory(KivBasStringView path) { return {Kind::kDirectory, path, nullptr}; }
  // `nt_path` begins with "\REGISTRY\MACHINE" or "\REGISTRY\USER".
  static KivBasSecurableObject RegistryKey(KivBasStringView nt_path, HANDLE transaction = nullptr) {
    return {Kind::kRegistryKey, nt_path, transaction};
  }

  Kind kind;
  KivBasStringView name;
  HANDLE transaction;
};

enum class KivBasSecurityAccess { kRead, kWrite };

// The rights that are needed to write these parts of a descriptor.
ACCESS_MASK KivBasAccessForSecurityInfo(SECURITY_INFORMATION parts);

KivBasResult KivBasOpenSecurableObject(const KivBasSecurableObject& object, KivBasSecurityAccess access,
                                       SECURITY_INFORMATION parts, KivBasHandle& handle);

// `descriptor` receives a self-relative descriptor.
KivBasResult KivBasQueryObjectSecurity(HANDLE handle, SECURITY_INFORMATION parts, KivBasByteVector& descriptor);

// False where there is neither an access list nor a label, as on a file system without access control.
KivBasResult KivBasObjectHasSecurity(const KivBasSecurableObject& object, bool& has_security);
