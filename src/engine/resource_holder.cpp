#include "engine/resource_holder.h"

#include "api/events_hub.h"
#include "engine/components/package_cfg_reader.h"
#include "engine/products/product_api_manager.h"
#include "engine/variables.h"
#include "ipc/comm/router.h"

KivSetupResourceHolder::KivSetupResourceHolder(KivSetupVariables* variables, KivSetupApiEvents* hub,
                                               KivFmwProductApiManager* products, KivFmwMessageRouter* router,
                                               KivSetupPackageCfgReader* package_cfg,
                                               KivSetupPackageCfgReader* backup_package_cfg,
                                               KivSetupPackageCfgReader* temp_package_cfg)
    : variables_(KivBasShare(variables)),
      hub_(KivBasShare(hub)),
      products_(KivBasShare(products)),
      router_(KivBasShare(router)),
      package_cfg_(KivBasShare(package_cfg)),
      backup_package_cfg_(KivBasShare(backup_package_cfg)),
      temp_package_cfg_(KivBasShare(temp_package_cfg)) {}

KivSetupResourceHolder::~KivSetupResourceHolder() = default;
