#pragma once

#include "base/containers/tree.h"
#include "log/config/section.h"
#include "log/results.h"

// A set of sections in the order of their names: what a reader found, what has been applied, or what loggers and
// layouts save themselves into. One thread uses it at a time.
class KivLogConfiguration {
 public:
  using Sections = KivBasMap<KivBasString, KivLogConfigSection>;

  const Sections& sections() const { return sections_; }
  const KivLogConfigSection* Find(KivBasStringView name) const { return sections_.FindValue(name); }

  // Adds an empty section, which stays where it is until it is removed. LOG_E_KEY_EXISTS for a name that is taken.
  KivBasResult AddSection(KivBasStringView name, KivLogConfigSection*& section) {
    if (Find(name)) return LOG_E_KEY_EXISTS;
    KivLogConfigSection empty;
    KIV_TRY(empty.SetName(name));
    KIV_TRY(sections_.Insert(name, std::move(empty)));
    section = sections_.FindValue(name);
    return BAS_OK;
  }

  void Remove(KivBasStringView name) { (void)sections_.EraseKey(name); }
  void Clear() { sections_.Clear(); }

 private:
  Sections sections_;
};
