#pragma once

#include <atomic>

#include "api/channel_factory.h"
#include "api/modes.h"
#include "api/product.h"
#include "base/containers/tree.h"
#include "base/sync/lock_guard.h"
#include "base/sync/thread.h"
#include "system/startup/module_entry.h"

// A product's side of its talk with the engine; KivSampleInstallation does the work. The engine owns it, and any thread
// may call it. "execute" runs on a thread of the product's own, so that the engine is free to pass a "cancel" on.
class KivSampleProduct : public KivFmwProductApi, private KivBasSyncThread {
 public:
  KivSampleProduct(KivBasString name, KivBasStringVector required)
      : name_(std::move(name)), required_(std::move(required)) {}

  KivBasResult Initialize(KivSetupChannelFactory& factory) override;
  KivBasResult Finish() override;
  KivBasResult GetInfo(KivBasStringView name, KivBasStringBuffer json) override;
  KivBasResult QueryInfo(KivBasStringView name, KivBasStringBuffer json) override;
  KivBasResult RunCommand(KivBasStringView name, KivBasStringView json) override;
  KivBasResult SetParam(KivBasStringView name, KivBasStringView json) override;

 protected:
  // On the product's thread.
  virtual KivBasResult Execute(KivSetupMode mode, KivSetupRestartMode& restart);
  // Asked after every run. A product that says yes is removed unless an installed one requires it.
  virtual bool WantsRemoval() const { return false; }

  KivBasResult Raise(KivBasStringView event, const KivBasVariant& body) const;

 private:
  uint32_t Run() override;

  KivBasResult StartRun();
  KivBasResult WriteApiInfo(KivBasStringBuffer json) const;
  KivBasResult WriteProductInfo(KivBasStringBuffer json) const;
  KivBasResult ReportCleanup() const;

  const KivBasLockGuard<KivBasModuleLock> module_lock_{KivBasGetModuleLock()};
  const KivBasString name_;
  const KivBasStringVector required_;
  KivBasRefPtr<KivSetupApiEvents> events_;
  KivBasRefPtr<KivFmwMessageChannel> channel_;
  std::atomic<KivSetupMode> mode_ = KivSetupMode::kNone;
  std::atomic<bool> canceled_ = false;
  // The engine sets these only between runs.
  KivBasString staged_files_;
  KivBasStringMap<uint32_t> staged_builds_;
};

// What the module's GetKivObject hands out. Each module that is built on this class defines it.
KivBasResult SampleCreateProduct(KivBasRefPtr<KivFmwProductApi>& product);
