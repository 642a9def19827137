#pragma once

#include "base/containers/tree.h"
#include "base/object/ref_ptr.h"
#include "base/sync/critical_section.h"
#include "base/text/string.h"
#include "log/trace.h"

class KivSetupPackageCfgReader;
class KivSetupPreparator;
class KivSetupResourceHolder;

// Where a component's files are: in the package beside the installer, among those downloaded, or in the installed copy.
enum class KivSetupComponentSource : int32_t { kStartDir = 1, kTempUnpack, kInstalled, kUnavailable };

struct KivSetupComponentInfo {
  uint32_t build = 0;
  KivSetupComponentSource source = KivSetupComponentSource::kUnavailable;
};

// Knows the newest build of each of one product's components and where it lies, and fetches newer ones. The action
// queue's thread updates it and asks for files; any thread may ask for the rest. A component that it has not heard of
// gives BAS_E_INVALIDARG, and the folder and files of one that is nowhere BAS_E_INVALID_DATA.
class KivSetupComponentData : public KivBasRefObject {
 public:
  explicit KivSetupComponentData(KivSetupResourceHolder& context);
  ~KivSetupComponentData() override;

  // The empty product is the setup itself. Only the installed components are known afterwards.
  KivBasResult Init(KivBasStringView product);

  // Looks the components up in the package descriptions and, unless the engine is offline, downloads newer builds from
  // the servers of the product code, which is the product's name unless it is given. KIV_S_SETUP_NOTHING_TO_UPDATE_FROM
  // when the servers' control file names none of the components.
  KivBasResult UpdateComponents(const KivBasStringVector& components, KivBasStringView product_code = {},
                                KivBasStringVector* updated = nullptr);

  // Appends them.
  KivBasResult ListComponents(KivBasStringVector& components);
  KivBasResult GetBuild(KivBasStringView component, uint32_t& build);
  KivBasResult GetSource(KivBasStringView component, KivSetupComponentSource& source);
  KivBasResult GetComponentDirectory(KivBasStringView component, KivBasStringBuffer directory);
  // Appends their full paths.
  KivBasResult GetComponentFiles(KivBasStringView component, KivBasStringVector& paths);

 private:
  KivBasResult Find(KivBasStringView component, KivSetupComponentInfo& info);
  KivBasResult Store(KivBasStringView component, KivSetupComponentInfo info);
  KivSetupPackageCfgReader& ReaderOf(KivSetupComponentSource source) const;
  KivBasResult DirectoryOf(KivSetupComponentSource source, KivBasStringBuffer directory) const;
  KivBasResult Refresh(const KivBasStringVector& components);
  KivBasResult RefreshFrom(KivSetupComponentSource source, const KivBasStringVector& components);
  KivBasResult Download(KivSetupPreparator& preparator, KivBasStringView component, KivBasStringVector& updated,
                        bool& any_named);

  const KivNamedLogger logger_{L".COMPONENTDATA"};
  const KivBasRefPtr<KivSetupResourceHolder> context_;
  KivBasString product_;
  bool initialized_ = false;
  KivBasCriticalSection lock_;
  KivBasStringMap<KivSetupComponentInfo> components_;
};

KivBasResult CreateComponentData(KivSetupResourceHolder& context, KivBasStringView product,
                                 KivBasRefPtr<KivSetupComponentData>& data);

// What a package description lists of the files at these paths.
KivBasResult SetupFileNamesOf(const KivBasStringVector& paths, KivBasStringVector& names);
