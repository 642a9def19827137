#pragma once

#include "base/native/handle.h"
#include "base/object/ref_ptr.h"
#include "base/text/string.h"
#include "log/trace.h"

inline constexpr KivBasStringView kSetupInstanceName = L"B4781E7D-3141-47A6-8994-40C3A89153A2";

enum class KivBasInstanceState : uint32_t { kNoOther, kHeldByAnother, kHeldByThis };

// The right to be the one running instance, for one thread at a time. It lasts until it is given up or the object or
// the process ends. A mutex that the system cannot create at all keeps nobody from running.
class KivBasInstanceMutex : public KivBasRefObject {
 public:
  explicit KivBasInstanceMutex(KivNamedLogger logger) : logger_(logger) {}
  ~KivBasInstanceMutex() override { KivBasInstanceMutex::ReleaseMutex(); }

  // Until then the answer is BAS_E_NOT_INITIALIZED.
  KivBasResult SetName(KivBasStringView name);

  // Both give BAS_E_ALREADY_EXISTS when another instance has the right. Check only looks.
  virtual KivBasResult Check(KivBasInstanceState& state);
  virtual KivBasResult Acquire();
  virtual void ReleaseMutex();

 private:
  KivBasResult Claim();

  const KivNamedLogger logger_;
  KivBasString name_;
  bool held_ = false;
  bool named_ = false;
  KivBasHandle mutex_;
};

KivBasResult CreateInstanceMutex(KivBasStringView name, KivNamedLogger logger,
                                 KivBasRefPtr<KivBasInstanceMutex>& mutex);
