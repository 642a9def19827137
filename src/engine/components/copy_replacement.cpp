#include "engine/components/copy_replacement.h"

#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "engine/resource_holder.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"

namespace {

// Neither can end a product's name, nor the setup's folder.
constexpr KivBasStringView kStagedSuffix = L".new";
constexpr KivBasStringView kSavedSuffix = L".previous";

KivBasResult NameFoldersBeside(KivBasStringView folder, KivBasString& staged, KivBasString& saved) {
  KIV_TRY(staged.Concat(folder, kStagedSuffix));
  return saved.Concat(folder, kSavedSuffix);
}

}  // namespace

KivBasResult SetupListFoldersBesideCopy(KivBasStringView folder, KivBasStringVector& folders) {
  KivBasString staged, saved;
  KIV_TRY(NameFoldersBeside(folder, staged, saved));
  KIV_TRY(folders.PushBack(std::move(staged)));
  return folders.PushBack(std::move(saved));
}

KivSetupCopyReplacement::KivSetupCopyReplacement(KivNamedLogger logger, KivSetupResourceHolder& context,
                                                 KivBasStringView product, KivBasStringView folder,
                                                 KivSetupCopyMode mode)
    : logger_(logger),
      context_(context),
      product_(product),
      folder_(folder),
      mode_(mode),
      worker_(logger, context.GetMessageRouter()) {}

KivSetupCopyReplacement::~KivSetupCopyReplacement() {
  if (staged_folder_.IsEmpty()) return;
  KIV_TRACE_IF_FAILED(logger_, kWarn, worker_.DeleteTree(staged_folder_), staged_folder_.View());
  KIV_TRACE_IF_FAILED(logger_, kWarn, worker_.DeleteTree(saved_folder_), saved_folder_.View());
}

// What an earlier run left beside the copy is of no use: the record names only what is in the copy itself.
KivBasResult KivSetupCopyReplacement::Begin() {
  KivBasString staged, saved;
  KIV_TRY(NameFoldersBeside(folder_, staged, saved));
  staged_folder_ = std::move(staged);
  saved_folder_ = std::move(saved);
  KIV_TRY_TRACED(logger_, worker_.DeleteTree(staged_folder_), staged_folder_.View());
  KIV_TRY_TRACED(logger_, worker_.DeleteTree(saved_folder_), saved_folder_.View());
  return BAS_OK;
}

KivBasResult KivSetupCopyReplacement::Add(KivBasStringView component, uint32_t build, const KivBasStringVector& paths) {
  if (staged_folder_.IsEmpty()) KIV_TRY(Begin());
  KIV_TRY(worker_.CopyFiles(paths, staged_folder_, KivSetupCopyMode::kOverwrite));
  KivSetupPackageComponent record{build};
  for (const KivBasString& path : paths) {
    const KivBasStringView name = KivBasPathFileNameOf(path);
    KIV_TRY(record.files.PushBack(name));
    if (!names_.Contains(name)) KIV_TRY(names_.Insert(name, false));
  }
  return added_.Insert(component, std::move(record));
}

KivBasResult KivSetupCopyReplacement::Commit() {
  if (added_.IsEmpty()) return BAS_OK;
  KIV_TRACE_INFO(logger_, product_, folder_, added_.Size());
  KIV_TRY(SaveReplaced());
  if (const KivBasResult replaced = Replace(); Failed(replaced)) {
    PutBack();
    return replaced;
  }
  if (const KivBasResult recorded = Record(); Failed(recorded)) {
    PutBack();
    return recorded;
  }
  return BAS_OK;
}

KivBasResult KivSetupCopyReplacement::SaveReplaced() {
  // Before a first install the copy's folder is missing, and so is every file that would be saved: the worker is not
  // asked for them. A folder that cannot be looked at is left to the worker.
  if (KivBasDirectoryExists(folder_) == BAS_E_PATH_NOT_FOUND) return BAS_OK;
  KivBasString path;
  for (auto& [name, had] : names_) {
    KIV_TRY(KivBasPathCombine(folder_, name, path));
    const KivBasResult saved = worker_.CopyFile(path, saved_folder_, KivSetupCopyMode::kOverwrite);
    had = saved != KIV_S_WORKER_NO_SUCH_FILE;
    if (had) KIV_TRY_TRACED(logger_, saved, path);
  }
  return BAS_OK;
}

KivBasResult KivSetupCopyReplacement::Replace() {
  KivBasString path;
  for (const auto& [name, had] : names_) {
    KIV_TRY(KivBasPathCombine(staged_folder_, name, path));
    // Named before it is tried, so that a copy cut short is put back too.
    KIV_TRY(replaced_.PushBack(name.View()));
    KIV_TRY_TRACED(logger_, worker_.CopyFile(path, folder_, mode_), name, folder_);
  }
  return BAS_OK;
}

KivBasResult KivSetupCopyReplacement::Record() {
  KivSetupPackageCfgReader& record = *context_.GetBackupPackageCfgReader();
  KivSetupComponentMap before;
  KIV_TRY(record.GetProduct(product_, before));
  KivBasResult result = BAS_OK;
  for (const auto& [component, added] : added_) {
    if (Failed(result = record.SetComponent(product_, component, added.build, added.files))) break;
  }
  if (Succeeded(result)) result = record.Save();
  if (Failed(result)) {
    KIV_TRACE_ERROR(logger_, result, product_);
    KIV_TRACE_IF_FAILED(logger_, kError, record.RestoreProduct(product_, std::move(before)), product_);
  }
  return result;
}

void KivSetupCopyReplacement::PutBack() {
  KivBasString path;
  for (const KivBasString& name : replaced_) {
    const bool* had = names_.FindValue(name);
    if (!had) continue;
    KivBasResult result = BAS_OK;
    if (*had) {
      if (Succeeded(result = KivBasPathCombine(saved_folder_, name, path)))
        result = worker_.CopyFile(path, folder_, mode_);
    } else if (Succeeded(result = KivBasPathCombine(folder_, name, path))) {
      result = worker_.DeleteFile(path, KivSetupDeleteTime::kNow);
    }
    KIV_TRACE_IF_FAILED(logger_, kError, result, name, folder_);
  }
  KIV_TRACE_INFO(logger_, product_, folder_, replaced_.Size());
}
