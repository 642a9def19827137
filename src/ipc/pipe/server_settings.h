#pragma once

#include "base/object/ref_ptr.h"
#include "base/sync/critical_section.h"
#include "ipc/pipe/pipe.h"
#include "system/security/security_descriptor.h"

// Describes a pipe to be served.
struct KivFmwPipeServerSettings {
  static constexpr uint32_t kUnlimitedInstances = 0;
  static constexpr uint32_t kDefaultQuota = 8192;

  // The pipe of a comm host, which only its own user, the administrators and the system may open.
  KivBasResult SetDefaults(KivBasStringView bare_name);

  KivBasString name;
  // Left empty, it is those same three, and everybody else may only read the descriptor.
  KivBasSecurityDescriptor security;
  bool async = true;
  uint32_t max_instances = kUnlimitedInstances;
  KivFmwPipeDirection direction = KivFmwPipeDirection::kDuplex;
  KivFmwPipeMode type = KivFmwPipeMode::kBytes;
  KivFmwPipeMode read_mode = KivFmwPipeMode::kBytes;
  uint32_t inbound_quota = kDefaultQuota;
  uint32_t outbound_quota = kDefaultQuota;
  uint32_t default_timeout_ms = 0;
};

// What the instances of one pipe share, on whatever threads they live.
class KivFmwPipeInstanceSettings final : public KivBasRefObject {
 public:
  KivBasResult Configure(KivFmwPipeServerSettings settings);
  uint32_t OpenInstances() const;

 private:
  friend class KivFmwNamedPipeServer;

  mutable KivBasCriticalSection lock_;
  KivFmwPipeServerSettings settings_;
  uint32_t open_instances_ = 0;
};
