#pragma once

#include <optional>

#include "api/modes.h"
#include "engine/phases/execute.h"
#include "engine/products/product_queries.h"

class KivSetupProductAnswer;
class KivSetupProductFiles;

// Runs one product at a time: stages its files, starts its module, waits for the outcome while passing a cancel on, and
// then keeps, renews or removes its backup.
class KivSetupProdExecutor final : KivSetupStep {
 public:
  explicit KivSetupProdExecutor(KivSetupResourceHolder& context) : KivSetupStep(context, L".PRODEXECUTOR") {}

  // Answers the product's result. It raises svSystemRestartMode to what the product asks for.
  KivBasResult Execute(KivBasStringView product, KivSetupPass pass);

 private:
  KivBasResult RunProduct(KivBasStringView product);
  KivBasResult Start(KivBasStringView product, KivSetupProductAnswer& answer);
  KivBasResult AwaitOutcome(KivBasStringView product, KivSetupProductAnswer& answer);
  enum class IfUnanswered { kAsBuildsTell, kRemoveBackup };
  // After a run that failed or was cancelled, and after a removal. The last argument is for a product that cannot say
  // whether it is still installed.
  void KeepBackupOfWhatStays(const KivSetupProductFiles& files, KivBasStringView product,
                             IfUnanswered unanswered) const;
  // Empty where the product cannot say.
  std::optional<KivSetupProductInfo> AskProductInfo(KivBasStringView product) const;
};
