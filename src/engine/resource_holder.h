#pragma once

#include "base/object/ref_ptr.h"
#include "engine/download/control_file_cache.h"

class KivFmwMessageRouter;
class KivFmwProductApiManager;
class KivSetupApiEvents;
class KivSetupPackageCfgReader;
class KivSetupProductManager;
class KivSetupStatisticsReporter;
class KivSetupVariables;

// The shared services of one engine, which every step is given instead of a list of them. Any thread may read it: it
// changes only while the engine starts and ends, but for the control files, which guard themselves. No getter adds a
// reference.
class KivSetupResourceHolder final : public KivBasRefObject {
 public:
  KivSetupResourceHolder(KivSetupVariables* variables, KivSetupApiEvents* hub, KivFmwProductApiManager* products,
                         KivFmwMessageRouter* router, KivSetupPackageCfgReader* package_cfg,
                         KivSetupPackageCfgReader* backup_package_cfg, KivSetupPackageCfgReader* temp_package_cfg);
  ~KivSetupResourceHolder() override;

  KivSetupVariables* GetVariables() const { return variables_.Get(); }
  KivSetupApiEvents* GetEventsHub() const { return hub_.Get(); }
  KivFmwProductApiManager* GetProductApiManager() const { return products_.Get(); }
  KivFmwMessageRouter* GetMessageRouter() const { return router_.Get(); }

  // package.cfg, package_bck.cfg and package_tmp.cfg.
  KivSetupPackageCfgReader* GetPackageCfgReader() const { return package_cfg_.Get(); }
  KivSetupPackageCfgReader* GetBackupPackageCfgReader() const { return backup_package_cfg_.Get(); }
  KivSetupPackageCfgReader* GetTempPackageCfgReader() const { return temp_package_cfg_.Get(); }
  // Those that the run has downloaded.
  KivSetupControlFileCache* GetControlFiles() { return &control_files_; }

  // These two hold the holder, so it does not hold them: each sets itself when it starts and clears itself when it
  // ends, and is null outside that time.
  KivSetupProductManager* GetProductManager() const { return product_manager_; }
  void SetProductManager(KivSetupProductManager* manager) { product_manager_ = manager; }
  void ClearProductManager() { product_manager_ = nullptr; }
  KivSetupStatisticsReporter* GetStatisticsReporter() const { return statistics_reporter_; }
  void SetStatisticsReporter(KivSetupStatisticsReporter* reporter) { statistics_reporter_ = reporter; }
  void ClearStatisticsReporter() { statistics_reporter_ = nullptr; }

 private:
  const KivBasRefPtr<KivSetupVariables> variables_;
  const KivBasRefPtr<KivSetupApiEvents> hub_;
  const KivBasRefPtr<KivFmwProductApiManager> products_;
  const KivBasRefPtr<KivFmwMessageRouter> router_;
  const KivBasRefPtr<KivSetupPackageCfgReader> package_cfg_;
  const KivBasRefPtr<KivSetupPackageCfgReader> backup_package_cfg_;
  const KivBasRefPtr<KivSetupPackageCfgReader> temp_package_cfg_;
  KivSetupControlFileCache control_files_;
  KivSetupProductManager* product_manager_ = nullptr;
  KivSetupStatisticsReporter* statistics_reporter_ = nullptr;
};
