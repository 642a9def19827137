#pragma once

#include "base/object/ref_ptr.h"
#include "base/sync/critical_section.h"
#include "base/text/string.h"
#include "base/text/string_buffer.h"
#include "engine/products/request_headers.h"
#include "log/trace.h"

class KivSetupComponentData;
class KivSetupResourceHolder;
class KivSetupVersionData;

// The setup's own product: the setup program itself, handled like a product beside the suite's products, whose modules
// KivFmwProductApiManager loads. It prepares, updates, installs and removes the setup's files and registration.
// The engine owns it and the steps find it in the resource holder. The three getters may be called by any thread, the
// rest by the action queue's. Before Initialize all of them answer BAS_E_NOT_INITIALIZED.
class KivSetupProductManager : public KivBasRefObject {
 public:
  KivSetupProductManager();
  ~KivSetupProductManager() override;

  // Registers with the holder. A second call gives BAS_E_INVALID_DATA.
  KivBasResult Attach(KivSetupResourceHolder* holder);
  // For when package.cfg has been read. Sets svBeta if the installed setup is a beta.
  virtual KivBasResult Initialize();

  virtual KivBasResult RunSelfUpdate();
  virtual KivBasResult RunPrepareUi();
  virtual KivBasResult RunPrepareSetup(const KivBasStringVector& products);

  // These three need the worker. InstallSetup copies the setup into <install base>\Setup and registers it, and
  // UpdateSetup is the same call under the name by which an update asks for it.
  // RemoveSetup deletes the registration and the backup folder; the folder Setup itself goes with the worker's armed
  // clean-up at the run's end.
  virtual KivBasResult InstallSetup();
  virtual KivBasResult UpdateSetup();
  virtual KivBasResult RemoveSetup();

  // Appends to the list.
  virtual KivBasResult GetRequestHeaders(KivSetupRequestKind kind, KivBasStringPairList& headers);
  // The setup's whole version as one number.
  virtual KivBasResult GetSetupBuild(uint64_t& build);
  // The folder that holds the files of one of the setup's components.
  virtual KivBasResult GetComponentPath(KivBasStringView component, KivBasStringBuffer folder);

 private:
  // What Initialize makes. A call works on a copy, since the next "prepare" replaces it.
  struct Package {
    KivBasRefPtr<KivSetupComponentData> components;
    KivBasRefPtr<KivSetupVersionData> version;
  };

  KivBasResult GetPackage(Package& package);
  KivBasResult CopySetupFiles(KivSetupComponentData& components, KivBasStringView setup_folder);
  KivBasResult RegisterSetup(KivBasStringView base_folder, KivBasStringView setup_folder);

  const KivNamedLogger logger_{L".SPM"};
  KivBasRefPtr<KivSetupResourceHolder> holder_;
  KivBasCriticalSection lock_;
  Package package_;
};
