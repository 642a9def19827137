#pragma once

#include "formats/packages/update_info_record.h"

// A component, and its build that is installed now; 0 for none.
struct KivCtfRequirement {
  KivBasString name;
  uint32_t installed = 0;
};

// Chooses which of a control file's packages to fetch: for each required component the newest one that is newer than
// what is installed. For one thread at a time.
class KivCtfEntrySelector : public KivBasRefObject {
 public:
  explicit KivCtfEntrySelector(KivNamedLogger logger) : logger_(logger) {}

  void Clear();

  // Adds requirements of the form "component:build".
  KivBasResult ParseRequirements(const KivBasStringVector& texts);

  // Clears the flags of all entries and selects the chosen ones. A component that is neither installed nor offered
  // gives BAS_E_INVALID_DATA. `unnamed` counts the required components that no entry names.
  KivBasResult SelectEntries(const KivUpdateInfoRecords& entries, size_t* unnamed = nullptr) const;

 private:
  KivBasResult AddRequirement(KivBasStringView text);

  KivNamedLogger logger_;
  KivBasVector<KivCtfRequirement> requirements_;
  bool parsed_ = false;
};
