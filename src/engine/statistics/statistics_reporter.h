#pragma once

#include "api/modes.h"
#include "base/containers/tree.h"
#include "base/object/ref_ptr.h"
#include "base/text/string.h"
#include "log/trace.h"

class KivSetupResourceHolder;
class KivSetupSignedForm;
struct KivSetupHttpQueryReply;

// Collects the facts of a run and posts them to the statistics host, with the logs if that asks for them. The engine
// owns it, the steps find it in the resource holder, and only the action queue's thread calls it. An empty name or
// version gives BAS_E_INVALIDARG.
class KivSetupStatisticsReporter : public KivBasRefObject {
 public:
  explicit KivSetupStatisticsReporter(KivSetupResourceHolder& context);
  ~KivSetupStatisticsReporter() override;

  // What was installed before the run. The first version of a product is kept.
  KivBasResult SetProductVersion(KivBasStringView product, KivBasStringView version);
  KivBasResult SetSelection(const KivBasStringVector& products, KivSetupMode mode);
  KivBasResult SetProductResult(KivBasStringView product, KivBasResult result);

  // Blocks for the transfers. Nothing is sent of an update that succeeded, or without a host.
  KivBasResult Report(KivBasResult code);

 private:
  KivBasResult AddSetupFacts(KivSetupSignedForm& form, KivBasStringView machine_id) const;
  KivBasResult AddProductFacts(KivSetupSignedForm& form) const;
  KivBasResult UploadLogs(const KivSetupHttpQueryReply& request, KivBasStringView machine_id) const;

  const KivNamedLogger logger_{L".PREVCAR"};
  const KivBasRefPtr<KivSetupResourceHolder> context_;
  KivBasTextMap installed_versions_;
  KivSetupMode mode_ = KivSetupMode::kNone;
  KivBasStringVector selected_products_;
  KivBasStringMap<KivBasResult> product_results_;
};

inline KivBasResult CreateStatisticsReporter(KivSetupResourceHolder& context,
                                             KivBasRefPtr<KivSetupStatisticsReporter>& reporter) {
  return reporter.Create(context);
}
