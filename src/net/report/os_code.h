#pragma once

#include "base/object/ref_ptr.h"
#include "base/text/string_buffer.h"
#include "log/trace.h"

class KivBasSystemInfoService;

// Describes Windows for the statistics in ten characters, such as WV7X01XX64: version, edition, service pack, domain
// and architecture. It keeps no state.
class KivSetupOsVersionCode : public KivBasRefObject {
 public:
  static KivBasResult Create(KivBasRefPtr<KivSetupOsVersionCode>& object) { return object.Create(); }

  virtual KivBasResult GetOsCode(KivBasStringBuffer code);
  virtual KivBasResult CreateSystemInfoService(KivBasRefPtr<KivBasSystemInfoService>& service);

 private:
  KivNamedLogger logger_{L".OSVER"};
};
