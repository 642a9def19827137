#pragma once

#include "formats/packages/ctf_reader.h"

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

  // Appends the entry chosen for each requirement, in their order; one that two choose is there twice. A component
  // that is neither installed nor offered gives BAS_E_INVALID_DATA. `unnamed` counts the required components that no
  // entry names. The control file is only read.
  KivBasResult SelectEntries(const KivCtfReader& control_file, KivUpdateInfoRecords& chosen,
                             size_t* unnamed = nullptr) const;

 private:
  KivBasResult AddRequirement(KivBasStringView text);

  KivNamedLogger logger_;
  KivBasVector<KivCtfRequirement> requirements_;
  bool parsed_ = false;
};

// The entry to fetch for one component at its installed build, as a selector of its own chooses it, or null for none.
// `named` tells whether the control file names the component at all.
KivBasResult KivCtfChooseEntry(KivNamedLogger logger, const KivCtfReader& control_file, KivBasStringView component,
                               uint32_t installed, KivBasRefPtr<KivUpdateInfoRecord>& chosen, bool& named);
