#include "engine/components/component_data.h"

#include "api/results.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "engine/components/names.h"
#include "engine/components/package_cfg_reader.h"
#include "engine/components/protected_data.h"
#include "engine/download/preparator.h"
#include "engine/resource_holder.h"
#include "engine/variables.h"
#include "log/trace_failure.h"

using enum KivSetupComponentSource;

KivBasResult CreateComponentData(KivSetupResourceHolder& context, KivBasStringView product,
                                 KivBasRefPtr<KivSetupComponentData>& data) {
  KivBasRefPtr<KivSetupComponentData> created;
  KIV_TRY(created.Create(context));
  KIV_TRY(created->Init(product));
  data = std::move(created);
  return BAS_OK;
}

KivBasResult SetupFileNamesOf(const KivBasStringVector& paths, KivBasStringVector& names) {
  for (const KivBasString& path : paths) KIV_TRY(names.PushBack(KivBasPathFileNameOf(path)));
  return BAS_OK;
}

KivSetupComponentData::KivSetupComponentData(KivSetupResourceHolder& context) : context_(KivBasShare(&context)) {}

KivSetupComponentData::~KivSetupComponentData() = default;

KivBasResult KivSetupComponentData::Init(KivBasStringView product) {
  KIV_TRACE_DEBUG(logger_, product);
  if (initialized_) return BAS_E_ALREADY_EXISTS;
  KIV_TRY(product_.Assign(product));

  KivBasStringMap<uint32_t> builds;
  KIV_TRACE_IF_FAILED(logger_, kInfo, ReaderOf(kInstalled).GetComponents(product, builds), product);
  KivBasStringVector installed;
  for (const auto& [component, build] : builds) {
    if (build == 0) {
      KIV_TRACE_WARN(logger_, component);
      continue;
    }
    KIV_TRY(Store(component, {build, kInstalled}));
    KIV_TRY(installed.PushBack(component));
  }
  KIV_TRY_TRACED(logger_, Refresh(installed), product);
  initialized_ = true;
  return BAS_OK;
}

KivBasResult KivSetupComponentData::Find(KivBasStringView component, KivSetupComponentInfo& info) {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  KivBasCsGuard guard(lock_);
  const KivSetupComponentInfo* found = components_.FindValue(component);
  if (!found) {
    KIV_TRACE_DEBUG(logger_, component);
    return BAS_E_INVALIDARG;
  }
  info = *found;
  return BAS_OK;
}

KivBasResult KivSetupComponentData::Store(KivBasStringView component, KivSetupComponentInfo info) {
  KivBasCsGuard guard(lock_);
  return components_.Insert(component, info);
}

KivSetupPackageCfgReader& KivSetupComponentData::ReaderOf(KivSetupComponentSource source) const {
  if (source == kStartDir) return *context_->GetPackageCfgReader();
  return source == kTempUnpack ? *context_->GetTempPackageCfgReader() : *context_->GetBackupPackageCfgReader();
}

KivBasResult KivSetupComponentData::DirectoryOf(KivSetupComponentSource source, KivBasStringBuffer directory) const {
  KivSetupVariables& variables = *context_->GetVariables();
  switch (source) {
    case kStartDir:
      return variables.GetPath(svInstallerStartDir, product_, directory);
    case kTempUnpack:
      return variables.GetPath(svTempUnpackDir, product_, directory);
    case kInstalled:
      return product_.IsEmpty() ? variables.GetPath(svInstallBaseDir, kInstalledSetupFolder, directory)
                                : variables.GetPath(svProductBackupDir, product_, directory);
    default:
      return BAS_E_INVALID_DATA;
  }
}

// The highest build wins. Of equal ones the package's beats the installed one, and both beat a download.
KivBasResult KivSetupComponentData::Refresh(const KivBasStringVector& components) {
  KIV_TRY(RefreshFrom(kStartDir, components));
  return RefreshFrom(kTempUnpack, components);
}

KivBasResult KivSetupComponentData::RefreshFrom(KivSetupComponentSource source, const KivBasStringVector& components) {
  KivBasStringMap<uint32_t> builds;
  KIV_TRACE_IF_FAILED(logger_, kInfo, ReaderOf(source).GetComponents(product_, builds), product_);
  KivBasCsGuard guard(lock_);
  for (const KivBasString& component : components) {
    KivBasStringMap<KivSetupComponentInfo>::Iterator known;
    KIV_TRY(components_.FindOrAdd(component, known));
    const uint32_t* build = builds.FindValue(component);
    if (!build) continue;
    if (*build == 0) return BAS_E_INVALID_DATA;
    if (*build > known->value.build || (*build == known->value.build && source == kStartDir))
      known->value = {*build, source};
  }
  return BAS_OK;
}

KivBasResult KivSetupComponentData::UpdateComponents(const KivBasStringVector& components,
                                                     KivBasStringView product_code, KivBasStringVector* updated) {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  KIV_TRACE_DEBUG(logger_, product_, product_code, components.Size());
  if (components.IsEmpty()) {
    KIV_TRACE_WARN(logger_, product_);
    return BAS_OK;
  }
  KIV_TRY_TRACED(logger_, Refresh(components), product_);

  bool online = true;
  KIV_TRACE_IF_FAILED(logger_, kError, context_->GetVariables()->GetBool(svMode, online));
  if (!online) return BAS_OK;

  KivSetupPreparator preparator(*context_);
  KIV_TRY_TRACED(logger_, preparator.Init(product_, product_code.IsEmpty() ? product_.View() : product_code));
  KivBasStringVector downloaded;
  bool any_named = false;
  for (const KivBasString& component : components)
    KIV_TRY_TRACED(logger_, Download(preparator, component, downloaded, any_named), component);
  // A control file that names none of them is most likely another product's, served under this one's name.
  if (!any_named) {
    KIV_TRACE_WARN(logger_, KIV_S_SETUP_NOTHING_TO_UPDATE_FROM, product_, preparator.control_file_name(),
                   components.Front());
    return KIV_S_SETUP_NOTHING_TO_UPDATE_FROM;
  }
  if (downloaded.IsEmpty()) return BAS_OK;
  KIV_TRY_TRACED(logger_, ReaderOf(kTempUnpack).Save());
  return updated ? updated->Append(downloaded) : BAS_OK;
}

KivBasResult KivSetupComponentData::Download(KivSetupPreparator& preparator, KivBasStringView component,
                                             KivBasStringVector& updated, bool& any_named) {
  KivSetupComponentInfo known;
  KIV_TRY(Find(component, known));
  KivBasString target;
  KIV_TRY(DirectoryOf(kTempUnpack, target));
  KivBasStringVector paths;
  uint32_t new_build = 0;
  bool named = false;
  KIV_TRY(preparator.Prepare(component, known.build, target, paths, new_build, named));
  any_named = any_named || named;
  KIV_TRACE_INFO(logger_, component, known.build, new_build);
  if (new_build == 0) return BAS_OK;

  KivBasStringVector names;
  KIV_TRY(SetupFileNamesOf(paths, names));
  KIV_TRY(ReaderOf(kTempUnpack).SetComponent(product_, component, new_build, names));
  KIV_TRY(Store(component, {new_build, kTempUnpack}));
  return updated.PushBack(component);
}

KivBasResult KivSetupComponentData::ListComponents(KivBasStringVector& components) {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  KivBasCsGuard guard(lock_);
  for (const auto& component : components_) KIV_TRY(components.PushBack(component.key));
  return BAS_OK;
}

KivBasResult KivSetupComponentData::GetBuild(KivBasStringView component, uint32_t& build) {
  KivSetupComponentInfo info;
  KIV_TRY(Find(component, info));
  build = info.build;
  return BAS_OK;
}

KivBasResult KivSetupComponentData::GetSource(KivBasStringView component, KivSetupComponentSource& source) {
  KivSetupComponentInfo info;
  KIV_TRY(Find(component, info));
  source = info.source;
  return BAS_OK;
}

KivBasResult KivSetupComponentData::GetComponentDirectory(KivBasStringView component, KivBasStringBuffer directory) {
  KivSetupComponentInfo info;
  KIV_TRY(Find(component, info));
  KIV_TRY_TRACED(logger_, DirectoryOf(info.source, directory), component);
  KIV_TRACE_DEBUG(logger_, component, directory.View());
  return BAS_OK;
}

KivBasResult KivSetupComponentData::GetComponentFiles(KivBasStringView component, KivBasStringVector& paths) {
  KivSetupComponentSource source;
  KIV_TRY(GetSource(component, source));
  KivBasString directory;
  KIV_TRY(GetComponentDirectory(component, directory));
  KivBasStringVector names;
  KIV_TRY_TRACED(logger_, ReaderOf(source).GetComponentFiles(product_, component, names), component);
  for (KivBasString& name : names) {
    KIV_TRY(KivBasPathCombine(directory, name, name));
    if (source == kInstalled) KIV_TRY(SetupRequireProtectedData(name, logger_));
    KIV_TRY(paths.PushBack(std::move(name)));
  }
  return BAS_OK;
}
