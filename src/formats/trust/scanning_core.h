#pragma once

#include "modules/library.h"

// The binary interface of kivclitx.dll, the scanning core of an installed product, as far as we use it.

struct KivFmwCoreCertificateRecord {
  static constexpr uint32_t kRequiredFlag = 0x01;
  static constexpr uint32_t kForbiddenFlag = 0x08;
  static constexpr uint8_t kRequiredTrait = 0x20;

  uint8_t unused[36];
  uint32_t flags;
  uint8_t more_unused[16];
  uint8_t traits;
};

struct KivFmwCoreInstance {
  struct Operations {
    const void* unused;
    void(__thiscall* release)(KivFmwCoreInstance* self);
    const void* more_unused[40];
    KivBasResult(__thiscall* find_certificate)(KivFmwCoreInstance* self, const uint8_t* sha256,
                                               KivFmwCoreCertificateRecord** record);
    void(__thiscall* release_certificate)(KivFmwCoreInstance* self, KivFmwCoreCertificateRecord** record);
  };

  const Operations* operations;
};

// Holds that library and its instance. One thread at a time uses it.
class KivFmwScanningCoreApi final : private KivFmwModuleLibrary {
 public:
  ~KivFmwScanningCoreApi() override { Reset(); }

  // Does nothing when it is loaded. After a failure it is not.
  KivBasResult Load();
  void Reset();

  // BAS_E_INVALID_DATA when the core knows the certificate but does not vouch for it. It must be loaded.
  KivBasResult CheckCertificate(const uint8_t* sha256);

 private:
  KivBasResult OnLoaded() override;
  KivBasResult LoadAndCreateInstance();

  KivBasResult (*get_instance_)(KivFmwCoreInstance** instance, uint32_t reserved) = nullptr;
  KivBasResult (*set_binary_path_)(const wchar_t* folder) = nullptr;
  KivFmwCoreInstance* instance_ = nullptr;
};
