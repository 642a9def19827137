#pragma once

#include "base/object/ref_ptr.h"
#include "base/text/string_buffer.h"
#include "log/trace.h"

class KivBasSystemInfoService;

// The parts that the statistics and the user agent share, such as "WV7", "H" and "X64".
const wchar_t* SetupOsVersionCode(KivBasSystemInfoService& system);
const wchar_t* SetupOsEditionCode(KivBasSystemInfoService& system);
const wchar_t* SetupOsPlatformCode(KivBasSystemInfoService& system, const wchar_t* if_unknown);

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
