#pragma once

#include "engine/components/component_data.h"

struct KivSetupVersion {
  static constexpr int kMajorShift = 48;
  static constexpr int kMinorShift = 32;

  // As one number, the major one highest.
  constexpr uint64_t Pack() const { return uint64_t{major} << kMajorShift | uint64_t{minor} << kMinorShift | build; }
  static constexpr KivSetupVersion Unpack(uint64_t packed) {
    return {static_cast<uint16_t>(packed >> kMajorShift), static_cast<uint16_t>(packed >> kMinorShift),
            static_cast<uint32_t>(packed)};
  }

  uint16_t major = 1;
  uint16_t minor = 0;
  uint32_t build = 0;
};

// The version of the running setup: 1.0, with the highest build of its own components, or the engine's file version
// while it knows no component. Any thread may call it.
class KivSetupVersionData : public KivBasRefObject {
 public:
  explicit KivSetupVersionData(KivBasRefPtr<KivSetupComponentData> components) : components_(std::move(components)) {}

  KivBasResult GetVersion(KivSetupVersion& version);
  KivBasResult GetPackedVersion(uint64_t& version);

 private:
  uint64_t EngineFileVersion() const;

  const KivNamedLogger logger_{L".SETUPVERSIONDATA"};
  const KivBasRefPtr<KivSetupComponentData> components_;
};

inline KivBasResult CreateSetupVersionData(KivBasRefPtr<KivSetupComponentData> components,
                                           KivBasRefPtr<KivSetupVersionData>& version) {
  return version.Create(std::move(components));
}
