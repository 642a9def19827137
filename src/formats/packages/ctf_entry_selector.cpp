#include "formats/packages/ctf_entry_selector.h"

#include "base/format/number_parser.h"
#include "base/text/text_compare.h"

namespace {

constexpr uint32_t kDecimal = 10;

// Of equal builds, the first.
KivUpdateInfoRecord* FindNewest(const KivUpdateInfoRecords& entries, KivBasStringView component) {
  KivUpdateInfoRecord* newest = nullptr;
  for (const auto& entry : entries) {
    if (KivBasCompareTextNoCaseAscii(entry->GetLabel(), component) != 0) continue;
    if (!newest || entry->GetLabelValue() > newest->GetLabelValue()) newest = entry.Get();
  }
  return newest;
}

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

KivBasResult KivCtfEntrySelector::SelectEntries(const KivUpdateInfoRecords& entries, size_t* unnamed) const {
  if (!parsed_) {
    KIV_TRACE_ERROR(logger_, BAS_E_INVALID_DATA);
    return BAS_E_INVALID_DATA;
  }
  if (unnamed) *unnamed = 0;
  for (const auto& entry : entries) entry->ClearFlags();
  for (const auto& [name, installed] : requirements_) {
    KivUpdateInfoRecord* newest = FindNewest(entries, name);
    if (!newest && installed == 0) {
      KIV_TRACE_ERROR(logger_, BAS_E_INVALID_DATA, name);
      return BAS_E_INVALID_DATA;
    }
    if (!newest && unnamed) ++*unnamed;
    if (newest && newest->GetLabelValue() > installed) newest->Select();
  }
  return BAS_OK;
}
