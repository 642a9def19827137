#include "api/options/command_line.h"

#include <algorithm>
#include <array>

#include "api/options/params.h"
#include "base/containers/tree.h"
#include "base/option_list.h"
#include "base/text/text_compare.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"

namespace {

KivBasResult ReadText(const KivBasOption* option, bool& given, KivBasString& text) {
  given = option != nullptr;
  return option ? text.Assign(option->value) : BAS_OK;
}

KivBasResult ReadList(const KivBasOption* option, KivSetupAllRule rule, KivSetupSelection& selection) {
  return option ? selection.AddList(option->value, rule) : BAS_OK;
}

bool LacksProducts(const KivSetupSelection& selection) {
  return selection.requested && !selection.all && selection.products.IsEmpty();
}

KivBasResult ToLower(KivBasStringView text, KivBasString& lower) {
  KIV_TRY(lower.Assign(text));
  return lower.ToLowerInPlace();
}

}  // namespace

KivBasResult KivSetupCommandLine::Parse(KivBasStringView command_line, KivBasStringView params_path) {
  ResetAll();
  if (const KivBasResult result = Read(command_line); Failed(result)) {
    KIV_TRACE_ERROR(logger_, result, command_line);
    ResetAll();
    return result;
  }
  if (!params_path.IsEmpty()) KIV_TRY(MergeParamsIfSound(params_path));
  return text_.Assign(command_line);
}

void KivSetupCommandLine::ResetAll() {
  Reset();
  crash_ = false;
  package_dir_ = {};
  api_dll_dir_ = {};
}

KivBasResult KivSetupCommandLine::Read(KivBasStringView command_line) {
  KivBasOptionList options;
  KIV_TRY(options.Parse(command_line));
  KIV_TRY(ReadTask(options));
  KIV_TRY(ReadText(options.Find(L"packagedir"), package_dir_.given, package_dir_.path));
  KIV_TRY(ReadText(options.Find(L"apidlldir"), api_dll_dir_.given, api_dll_dir_.path));
  const KivBasOption* const mode = options.Find(kMode);
  offline_ = mode && KivBasCompareTextNoCaseAscii(mode->value, kOffline) == 0;
  for (const KivBasOption& option : options) {
    const KivBasStringView name = option.name;
    if (const size_t dot = name.FindChar(L'.'); dot != kKivBasNotFound) {
      KIV_TRY(AddProperty(name.Left(dot), name.Mid(dot + 1), option.value));
    }
  }
  return Validate();
}

KivBasResult KivSetupCommandLine::ReadTask(const KivBasOptionList& options) {
  KIV_TRY(ReadList(options.Find(kInstall), KivSetupAllRule::kRefused, task_.install));
  KIV_TRY(ReadList(options.Find(kUninstall), KivSetupAllRule::kAnywhere, task_.uninstall));
  KIV_TRY(ReadList(options.Find(kRepair), KivSetupAllRule::kAnywhere, task_.repair));
  const KivBasOption* const update = options.Find(kUpdate);
  if (update && !update->value.IsEmpty()) return BAS_E_INVALID_DATA;
  task_.update = update != nullptr;
  crash_ = options.Find(L"crash") != nullptr;
  return ReadText(options.Find(kPck), task_.has_pck, task_.pck);
}

KivBasResult KivSetupCommandLine::AddProperty(KivBasStringView product, KivBasStringView property,
                                              KivBasStringView value) {
  if (product.IsEmpty() || property.IsEmpty() || value.IsEmpty()) {
    KIV_TRACE_ERROR(logger_, L"incomplete property", product, property);
    return BAS_OK;
  }
  KivBasString lower;
  KIV_TRY(ToLower(product, lower));
  return AppendProperty(lower, property, value);
}

KivBasResult KivSetupCommandLine::Validate() const {
  const uint32_t tasks = CountTasks();
  if (tasks > 1 || (beta_ && tasks == 1 && !IsInstall())) return BAS_E_INVALID_DATA;
  const bool incomplete = LacksProducts(task_.install) || LacksProducts(task_.uninstall) || LacksProducts(task_.repair);
  return incomplete ? BAS_E_INVALID_DATA : BAS_OK;
}

uint32_t KivSetupCommandLine::CountTasks() const {
  return std::ranges::count(std::array{IsInstall(), IsUninstall(), IsRepair(), IsUpdate(), HasPck(), crash_}, true);
}

KivBasResult KivSetupCommandLine::MergeParamsIfSound(KivBasStringView path) {
  if (const KivBasResult exists = KivBasFileExists(path); Failed(exists)) {
    KIV_TRACE_DETAIL(logger_, exists, path);
    return BAS_OK;
  }
  Task own_task;
  KIV_TRY(own_task.Assign(task_));
  const bool own_offline = offline_;
  if (const KivBasResult merged = MergeParams(path); Failed(merged)) {
    KIV_TRACE_WARN(logger_, merged, path);
    task_ = std::move(own_task);
    offline_ = own_offline;
  }
  return BAS_OK;
}

KivBasResult KivSetupCommandLine::MergeParams(KivBasStringView path) {
  KivSetupParams params(logger_);
  KIV_TRY(params.Parse(path));
  if (CountTasks() == 0) KIV_TRY(task_.Assign(TaskOf(params)));
  if (!IsUninstall() && !IsUpdate() && !HasPck() && !IsRepair()) beta_ = params.IsBeta();
  offline_ |= params.IsOffline();
  for (const auto& [product, properties] : params.GetProperties()) KIV_TRY(MergeProperties(product, properties));
  return Validate();
}

KivBasResult KivSetupCommandLine::MergeProperties(KivBasStringView product, const KivBasStringPairList& properties) {
  KivBasString lower;
  KIV_TRY(ToLower(product, lower));
  // Null for a product that only the file names: all of its pairs count, repeated ones too. Otherwise a name that it
  // has by then, in any case of a to z, keeps its value.
  const KivBasStringPairList* const own = properties_.FindValue(lower);
  KivBasSet<KivBasString, KivBasNoCaseAsciiLess> named;
  if (own) {
    for (const auto& [property, value] : *own) KIV_TRY(named.Insert(property.View()));
  }
  for (const auto& [property, value] : properties) {
    if (own && named.Contains(property)) continue;
    const size_t had = own ? own->Size() : 0;
    KIV_TRY(AddProperty(lower, property, value));
    if (own && own->Size() > had) KIV_TRY(named.Insert(property.View()));
  }
  return BAS_OK;
}
