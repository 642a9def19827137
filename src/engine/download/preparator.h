#pragma once

#include <optional>

#include "formats/packages/ctf_reader.h"
#include "net/http/limits.h"

class KivSetupHttpGetJob;
class KivSetupResourceHolder;

// Fetches newer builds of one product's components: the control file from the update server or else the backup server,
// and the package that it names from the download server. It serves one update, on the action queue's thread, and asks
// each server for its control file until the engine's run has it once.
class KivSetupPreparator {
 public:
  explicit KivSetupPreparator(KivSetupResourceHolder& context) : context_(context) {}

  // The product is empty for the setup itself. The code chooses the servers.
  KivBasResult Init(KivBasStringView product, KivBasStringView product_code);

  // Unpacks the newest build above the installed one into the folder and appends its files' paths. `new_build` is left
  // alone when there is none. The setup's own programs and modules must be signed; after a failure the files are gone.
  // `named` tells whether the control file names the component at all.
  KivBasResult Prepare(KivBasStringView component, uint32_t installed_build, KivBasStringView target_directory,
                       KivBasStringVector& paths, uint32_t& new_build, bool& named);

  // The control file's name, such as "notes.ctf", for the log.
  KivBasStringView control_file_name() const;

 private:
  KivBasResult FindControlFile(KivSetupHttpGetJob& job, KivBasRefPtr<KivCtfReader>& reader);
  KivBasResult Unpack(KivBasStringView package, KivBasStringView target_directory, KivBasStringVector& paths) const;
  KivBasResult CheckNotCanceled() const;

  KivBasResult DownloadFile(KivSetupHttpGetJob& job, const KivFmwHttpLimits& limits, KivBasStringView url,
                            KivBasStringView path, std::optional<uint64_t> expected_size = std::nullopt,
                            KivBasStringPairList* kept_headers = nullptr) const;
  KivBasResult LoadStoredHeaders(KivBasStringPairList& headers) const;
  KivBasResult StoreResponseHeaders(const KivBasStringPairList& headers) const;

  const KivNamedLogger logger_{L".SETUPPREPARATOR"};
  KivSetupResourceHolder& context_;
  KivBasString product_;
  KivBasString control_file_path_;
  KivBasStringVector control_file_urls_;
  KivBasString package_folder_url_;
  KivBasString download_directory_;
};
