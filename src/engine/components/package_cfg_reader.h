#pragma once

#include "base/containers/tree.h"
#include "base/object/ref_ptr.h"
#include "base/text/string.h"
#include "log/trace.h"

class KivBasVariant;
class KivFmwMessageRouter;
class KivSetupVariables;

struct KivSetupPackageComponent {
  uint32_t build = 0;
  KivBasStringVector files;

  KivBasResult Assign(const KivSetupPackageComponent& other) {
    build = other.build;
    return files.Assign(other.files);
  }
};
using KivSetupComponentMap = KivBasStringMap<KivSetupPackageComponent>;
using KivSetupProductMap = KivBasStringMap<KivSetupComponentMap>;

// The file is written as UTF-8 without a mark and so read back as ANSI: only ASCII survives that, and the rest is
// escaped.
KivBasResult SetupJsonToAsciiText(const KivBasVariant& document, KivBasString& text);

// Reads and also saves one package description (package.cfg, the record package_bck.cfg, package_tmp.cfg): for each
// product its components, with their builds and files. The action queue's thread uses
// it. In lookups the empty product is the setup itself. Until Load has succeeded the rest gives BAS_E_NOT_INITIALIZED.
class KivSetupPackageCfgReader : public KivBasRefObject {
 public:
  // The description of the installed copy has both: the worker writes it, and the setup's files lie elsewhere than it.
  explicit KivSetupPackageCfgReader(KivFmwMessageRouter* router = nullptr, KivSetupVariables* variables = nullptr,
                                    KivNamedLogger logger = KivNamedLogger(L".PACKAGECFGREADER"));
  ~KivSetupPackageCfgReader() override;

  // A file that cannot be read is an empty description. A component with a missing file is left out.
  KivBasResult Load(KivBasStringView path);
  // The same for the text that was read from `path` already, where `read` succeeded; a file that was not there, as
  // `read` says, lists nothing, and one that could not be read is an empty description.
  KivBasResult Take(KivBasStringView path, KivBasResult read, KivBasString&& text);
  // An empty description, whatever the file holds.
  KivBasResult StartEmpty(KivBasStringView path);
  KivBasResult Save();
  // Whether it lists what the file holds: Load read the file or found none, or Save wrote it since. After StartEmpty,
  // or a Load that could not read the file, a product that the file names may be missing here.
  bool ListsTheFile() const { return lists_the_file_; }

  // Appends them.
  KivBasResult GetProductNames(KivBasStringVector& names) const;
  // These two give BAS_E_NOT_FOUND for what is not listed.
  KivBasResult GetComponents(KivBasStringView product, KivBasStringMap<uint32_t>& builds) const;
  KivBasResult GetComponentFiles(KivBasStringView product, KivBasStringView component, KivBasStringVector& files) const;

  KivBasResult SetComponent(KivBasStringView product, KivBasStringView component, uint32_t build,
                            const KivBasStringVector& files);
  // BAS_S_NOT_FOUND when it is not listed.
  KivBasResult RemoveProduct(KivBasStringView product);

  // All that is listed of one product, to put back with RestoreProduct. One that is not listed is empty.
  KivBasResult GetProduct(KivBasStringView product, KivSetupComponentMap& components) const;
  // Lists the product with exactly these, or not at all when there are none.
  KivBasResult RestoreProduct(KivBasStringView product, KivSetupComponentMap components);

 private:
  KivBasResult Read(const KivBasVariant& document, KivSetupProductMap& products) const;
  KivBasResult ReadProduct(const KivBasVariant& product, KivSetupProductMap& products) const;
  KivBasResult RefuseRepeats(const KivBasVector<KivBasStringView>& names, KivBasStringView product) const;
  KivBasResult FindFolderOf(KivBasStringView product, KivBasString& folder) const;
  // `complete` says whether each file is there; one that cannot be looked at counts as there.
  KivBasResult CheckFilesExist(KivBasStringView product, const KivBasStringVector& files, bool& complete) const;

  const KivNamedLogger logger_;
  const KivBasRefPtr<KivFmwMessageRouter> router_;
  const KivBasRefPtr<KivSetupVariables> variables_;
  bool loaded_ = false;
  bool lists_the_file_ = false;
  KivBasString path_;
  KivSetupProductMap products_;
};

// Loads package_bck.cfg, which only the worker may write, through the handle that was judged (SetupReadProtectedText).
// One that anyone else could have changed counts as absent, and so does one that cannot be judged now, but neither is
// listed then (ListsTheFile).
KivBasResult SetupLoadBackupRecord(KivSetupPackageCfgReader& record, KivBasStringView path, KivNamedLogger logger);
