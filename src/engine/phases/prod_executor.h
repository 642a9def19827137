#pragma once

#include <optional>

#include "api/modes.h"
#include "engine/phases/execute.h"
#include "engine/phases/product_answer.h"
#include "engine/products/product_queries.h"

class KivSetupProductFiles;

// Runs one product at a time: stages its files, starts its module, waits for the outcome while passing a cancel on, and
// then keeps, renews or removes its backup.
class KivSetupProdExecutor final : KivSetupStep {
 public:
  // A product that runs for longer than the interval is logged as still running, once for each.
  explicit KivSetupProdExecutor(KivSetupResourceHolder& context,
                                uint32_t reminder_interval_ms = KivSetupProductAnswer::kReminderInterval)
      : KivSetupStep(context, L".PRODEXECUTOR"), reminder_interval_ms_(reminder_interval_ms) {}

  // Answers the product's result. It raises svSystemRestartMode to what the product asks for.
  KivBasResult Execute(KivBasStringView product, KivSetupPass pass);

 private:
  KivBasResult RunProduct(KivBasStringView product);
  KivBasResult Start(KivBasStringView product, KivSetupProductAnswer& answer);
  KivBasResult AwaitOutcome(KivBasStringView product, KivSetupProductAnswer& answer);
  enum class IfUnanswered { kAsBuildsTell, kRemoveBackup };
  // After a run that failed or was cancelled, and after a removal. The last argument is for a product that cannot say
  // whether it is still installed.
  void KeepBackupOfWhatStays(KivSetupProductFiles& files, KivBasStringView product, IfUnanswered unanswered) const;
  // Empty where the product cannot say.
  std::optional<KivSetupProductInfo> AskProductInfo(KivBasStringView product) const;

  const uint32_t reminder_interval_ms_;
};
