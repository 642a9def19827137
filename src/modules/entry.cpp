#include "modules/entry.h"

#include "base/paths/path_combine.h"
#include "system/files/attributes.h"
#include "system/process/search_path.h"

namespace {

KivBasResult SearchLibraryFolders(KivBasStringView file_name, KivBasString& path) {
  KivBasString search_path;
  KivBasStringVector folders;
  KIV_TRY(KivBasResolveModulePath(file_name, search_path));
  KIV_TRY(search_path.Split(L";", KivBasSplit::kDropEmpty, folders));
  for (const KivBasString& folder : folders) {
    KIV_TRY(KivBasPathCombineToBuffer(folder, file_name, path));
    if (Succeeded(KivBasFileExists(path))) return BAS_OK;
  }
  return BAS_E_FILE_NOT_FOUND;
}

// An open and a load resolve a relative path in different ways, so one file would be checked and another one run.
KivBasResult GetAbsoluteModulePath(KivBasStringView directory, KivBasStringView name, KivBasString& path) {
  KivBasString file_name;
  KIV_TRY(file_name.Concat(name, L".dll"));
  KIV_TRY(directory.IsEmpty() ? SearchLibraryFolders(file_name, path)
                              : KivBasPathCombineToBuffer(directory, file_name, path));
  return KivBasGetFullPath(path, path);
}

}  // namespace

KivFmwModuleEntry::~KivFmwModuleEntry() {
  if (finish_) (void)finish_();
}

KivBasResult KivFmwModuleEntry::Load(KivBasStringView directory, KivBasStringView name,
                                     KivFmwModuleLoadCallback* callback) {
  KIV_TRY(directory_.Assign(directory));
  KIV_TRY(name_.Assign(name));
  KivBasString path;
  KIV_TRY(GetAbsoluteModulePath(directory, name, path));
  KIV_TRY(LoadFile(path, callback));
  KIV_TRY(ResolveFactory());
  return Initialize();
}

KivBasResult KivFmwModuleEntry::CreateObject(const GUID& class_id, void*& object) const {
  if (!get_object2_ && !get_object_) return BAS_E_NOT_AVAILABLE;
  void* created = nullptr;
  KIV_TRY(get_object2_ ? get_object2_(&class_id, sizeof(class_id), &created) : get_object_(class_id, &created));
  object = created;
  return BAS_OK;
}

KivBasResult KivFmwModuleEntry::LoadFile(KivBasStringView path, KivFmwModuleLoadCallback* callback) {
  if (!callback) return library_.Load(path);
  void* context = nullptr;
  KivBasString load_path;
  KIV_TRY(load_path.Assign(path));
  KIV_TRY(callback->BeforeLoad(path, load_path, context));
  const KivBasResult result = library_.Load(load_path);
  callback->AfterLoad(Succeeded(result), context);
  return result;
}

KivBasResult KivFmwModuleEntry::ResolveFactory() {
  if (Succeeded(library_.GetProcAddress("GetKivObject2", get_object2_))) return BAS_OK;
  return library_.GetProcAddress("GetKivObject", get_object_);
}

KivBasResult KivFmwModuleEntry::Initialize() {
  KivBasResult (*init)() = nullptr;
  KivBasResult (*finish)() = nullptr;
  const bool has_both = Succeeded(library_.GetProcAddress("KivModuleInit", init)) &&
                        Succeeded(library_.GetProcAddress("KivModuleFinish", finish));
  if (!has_both) return BAS_OK;
  KIV_TRY(init());
  finish_ = finish;
  return BAS_OK;
}
