#include "formats/packages/ctf_entry_selector.h"

#include "base/format/number_parser.h"

namespace {

constexpr uint32_t kDecimal = 10;

}  // namespace

void KivCtfEntrySelector::Clear() {
  requirements_.Clear();
  parsed_ = false;
}

KivBasResult KivCtfEntrySelector::ParseRequirements(const KivBasStringVector& texts) {
  for (const KivBasString& text : texts) {
    if (const KivBasResult result = AddRequirement(text); Failed(result)) {
      KIV_TRACE_ERROR(logger_, result, text);
      return result;
    }
  }
  parsed_ = true;
  return BAS_OK;
}

KivBasResult KivCtfEntrySelector::AddRequirement(KivBasStringView text) {
  KivBasStringVector parts;
  KIV_TRY(KivBasSplitText(text, L":", KivBasSplit::kDropEmpty, parts));
  if (parts.Size() != 2) return BAS_E_INVALID_DATA;
  KivCtfRequirement requirement{std::move(parts[0])};
  const wchar_t* stop = nullptr;
  KIV_TRY(KivBasParseUInt32(parts[1], requirement.installed, kDecimal, &stop));
  return requirements_.PushBack(std::move(requirement));
}

KivBasResult KivCtfEntrySelector::SelectEntries(const KivCtfReader& control_file, KivUpdateInfoRecords& chosen,
                                                size_t* unnamed) const {
  if (!parsed_) {
    KIV_TRACE_ERROR(logger_, BAS_E_INVALID_DATA);
    return BAS_E_INVALID_DATA;
  }
  if (unnamed) *unnamed = 0;
  for (const auto& [name, installed] : requirements_) {
    const KivBasRefPtr<KivUpdateInfoRecord>* newest = control_file.FindNewest(name);
    if (!newest && installed == 0) {
      KIV_TRACE_ERROR(logger_, BAS_E_INVALID_DATA, name);
      return BAS_E_INVALID_DATA;
    }
    if (!newest && unnamed) ++*unnamed;
    if (newest && (*newest)->GetLabelValue() > installed) KIV_TRY(chosen.PushBack(*newest));
  }
  return BAS_OK;
}

KivBasResult KivCtfChooseEntry(KivNamedLogger logger, const KivCtfReader& control_file, KivBasStringView component,
                               uint32_t installed, KivBasRefPtr<KivUpdateInfoRecord>& chosen, bool& named) {
  KivBasStringVector requirements;
  KIV_TRY(requirements.Resize(1));
  KIV_TRY(requirements[0].Format(L"%s:%u", component, installed));
  KivCtfEntrySelector selector(logger);
  KIV_TRY(selector.ParseRequirements(requirements));
  KivUpdateInfoRecords entries;
  size_t unnamed = 0;
  KIV_TRY(selector.SelectEntries(control_file, entries, &unnamed));
  named = unnamed == 0;
  if (!entries.IsEmpty()) chosen = entries.Back();
  return BAS_OK;
}
