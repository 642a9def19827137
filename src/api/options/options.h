#pragma once

#include "base/containers/tree.h"
#include "base/text/string.h"
#include "log/trace.h"

// Whether a list of products may hold the word "all".
enum class KivSetupAllRule { kRefused, kAlone, kAnywhere };

// The products that one of "install", "uninstall" and "repair" asks for. Names are in lower case, and with `all` there
// are none.
struct KivSetupSelection {
  KivBasResult Assign(const KivSetupSelection& other);
  // Adds the names of a list with commas, up to the word "all". BAS_E_INVALID_DATA for a name that no product can have.
  KivBasResult AddList(KivBasStringView list, KivSetupAllRule rule);

  bool requested = false;
  bool all = false;
  KivBasStringVector products;
};

// What a run of the setup is asked to do, by its command line or by products.cfg. One thread fills and reads it.
class KivSetupOptions {
 public:
  bool IsInstall() const { return task_.install.requested; }
  bool IsUninstall() const { return task_.uninstall.requested; }
  bool IsRepair() const { return task_.repair.requested; }
  bool IsUpdate() const { return task_.update; }
  bool HasPck() const { return task_.has_pck; }
  bool IsOffline() const { return offline_; }
  bool IsBeta() const { return beta_; }

  const KivBasStringVector& GetInstallList() const { return task_.install.products; }
  const KivSetupSelection& GetUninstall() const { return task_.uninstall; }
  const KivSetupSelection& GetRepair() const { return task_.repair; }
  KivBasStringView GetPck() const { return task_.pck; }

  // The options of the form PRODUCT.PROPERTY, by product.
  const KivBasPropertyMap& GetProperties() const { return properties_; }
  // FMW_E_NO_ENDPOINT for a product that has none.
  KivBasResult GetProductProperties(KivBasStringView product, KivBasStringPairList& properties) const;

 protected:
  // The requests that exclude one another.
  struct Task {
    KivBasResult Assign(const Task& other);

    KivSetupSelection install;
    KivSetupSelection uninstall;
    KivSetupSelection repair;
    bool update = false;
    bool has_pck = false;
    KivBasString pck;
  };

  static constexpr KivBasStringView kInstall = L"install";
  static constexpr KivBasStringView kUninstall = L"uninstall";
  static constexpr KivBasStringView kRepair = L"repair";
  static constexpr KivBasStringView kUpdate = L"update";
  static constexpr KivBasStringView kPck = L"pck";
  static constexpr KivBasStringView kMode = L"mode";
  static constexpr KivBasStringView kOffline = L"offline";

  explicit KivSetupOptions(KivNamedLogger logger) : logger_(logger) {}
  ~KivSetupOptions() = default;

  static const Task& TaskOf(const KivSetupOptions& options) { return options.task_; }
  void Reset();
  KivBasResult AppendProperty(KivBasStringView product, KivBasStringView property, KivBasStringView value);

  const KivNamedLogger logger_;
  Task task_;
  bool offline_ = false;
  bool beta_ = false;
  KivBasPropertyMap properties_;
};
