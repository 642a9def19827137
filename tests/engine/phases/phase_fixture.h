#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "api/events_hub.h"
#include "api/modes.h"
#include "engine/components/package_cfg_reader.h"
#include "engine/products/product_api_manager.h"
#include "engine/resource_holder.h"
#include "engine/variables.h"
#include "ipc/comm/router.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"

using Names = std::vector<std::wstring>;

Names ToNames(const KivBasStringVector& list);
KivBasStringVector ToList(const Names& names);

// What a product's module answers, and what it was told.
struct ProductScript {
  KivSetupMode mode = KivSetupMode::kInstall;
  Names required{};
  Names components{};
  KivBasResult result = BAS_OK;
  KivSetupRestartMode restart = KivSetupRestartMode::kNone;
  bool installed = false;
  std::wstring version = L"1.0";
  // What its "component_list" names as installed: 1 for a component that this does not list.
  std::map<std::wstring, uint32_t> builds{};
  // The builds that "setup_files_path" named.
  std::map<std::wstring, uint32_t> staged_builds{};
  // Whether it answers "product_info" at all.
  bool informs = true;
  bool standalone = false;
  bool uninstall_need = false;
  // Takes the place of the answer to "execute".
  std::function<KivBasResult()> on_execute{};
  // The answer to "mode" with setup_mode 0, which each clean-up pass sends.
  KivBasResult on_no_mode = BAS_OK;
  std::wstring files_path{};
};

// An offline engine's context in a scratch folder, with scripted products. The worker's file operations are the real
// ones, run in this process; its other requests are only noted.
class PhaseTest : public testing::Test, KivSetupEventSink {
 protected:
  void SetUp() override;

  ProductScript& AddProduct(const std::wstring& name, ProductScript script = {});
  // Writes a file of a component into the package, and lists the component as having only that.
  void Offer(const std::wstring& product, const std::wstring& component, uint32_t build, const std::wstring& file,
             std::string_view content = {});
  KivBasResult Answer(const std::wstring& product, KivBasResult result);
  void Cancel();

  std::wstring Variable(KivBasStringView name) const;
  // Of package_bck.cfg as it lies on the disk. 0 for a component that it does not list.
  uint32_t RecordedBuild(KivBasStringView product, KivBasStringView component) const;

  ScratchFolder scratch;
  std::map<std::wstring, ProductScript> scripts;
  // The commands that the products got, such as "a.execute".
  Names journal;
  // The engine's own events, each with its body behind it.
  Names events;
  KivBasResult listener_result = BAS_OK;
  // The last payload of each request that the worker only noted.
  std::map<uint32_t, std::vector<uint8_t>> requests;

  KivBasRefPtr<KivSetupVariables> variables;
  KivBasRefPtr<KivSetupApiEvents> hub;
  KivBasRefPtr<KivFmwMessageRouter> router;
  KivBasRefPtr<KivFmwProductApiManager> manager;
  KivBasRefPtr<KivSetupPackageCfgReader> package, backup, unpacked;
  KivBasRefPtr<KivSetupResourceHolder> context;

 private:
  class Product;
  class Manager;
  class Worker;

  KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) override;

  KivSetupSubscription subscription_;
};
