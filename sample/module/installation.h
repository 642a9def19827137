#pragma once

#include <atomic>

#include "api/worker/proxies.h"
#include "base/containers/tree.h"

// What one product has on this PC: its files, in a folder of its name below the install base folder, and its record
// below HKEY_LOCAL_MACHINE\SOFTWARE\KIV\Products. A module runs with the user's rights, so it reads these itself and
// has the worker change them. It lives for one run of the product, on that run's thread.
class KivSampleInstallation {
 public:
  KivSampleInstallation(KivBasStringView product, const KivSetupWorkerRoute& worker)
      : product_(product), files_(logger_, worker), registry_(logger_, worker) {}

  // Fails for a product that is not installed.
  static KivBasResult ReadVersion(KivBasStringView product, KivBasString& version);
  // The build of the files that are installed: 0 where none is, or where the engine did not name it.
  static uint32_t ReadBuild(KivBasStringView product);

  // Installs, repairs or updates: afterwards the product's files are those of `source`, of the build that the engine
  // named (0 for none), whose version.txt names the version. A first installation that fails or is cancelled is undone.
  KivBasResult Deploy(KivBasStringView source, uint32_t build, const std::atomic<bool>& canceled);
  // Files that the product did not bring stay, and so does their folder.
  KivBasResult Remove();

  // Whether a file that was in use has been left for the next start of Windows.
  bool needs_restart() const { return needs_restart_; }

 private:
  using Names = KivBasSet<KivBasString>;

  KivBasResult Load();
  KivBasResult Replace(KivBasStringView source, uint32_t build, const std::atomic<bool>& canceled);
  KivBasResult RecordBuild(uint32_t build);
  KivBasResult DeleteAllBut(const Names& kept);
  KivBasResult RecordFiles();
  KivBasResult Record(KivBasStringView name, KivBasStringView text);

  const KivNamedLogger logger_{L".SAMPLE"};
  const KivBasStringView product_;
  KivSetupWorkerFileProxy files_;
  KivSetupWorkerRequestProxy registry_;
  KivBasString folder_;
  Names names_;
  bool needs_restart_ = false;
};
