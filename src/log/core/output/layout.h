#pragma once

#include "base/text/string.h"
#include "log/core/record.h"

class KivLogConfigSection;
class KivLogConfiguration;

// Turns a record into a line. The repository owns it, and configures it only while no record passes; any number of
// threads may format at once.
class KivLogLayout {
 public:
  virtual ~KivLogLayout() = default;

  KivBasResult SetName(KivBasStringView name) { return name_.Assign(name); }
  KivBasStringView GetName() const { return name_; }

  // Sets `out` to the line, without a terminator.
  virtual KivBasResult Format(const KivLogRecord& record, KivBasString& out) const = 0;

  virtual KivBasResult Configure(const KivLogConfigSection& section) = 0;
  virtual KivBasResult SaveConfiguration(KivLogConfiguration& configuration) const = 0;

  // What is written when an appender opens and closes. Either may be empty.
  virtual KivBasStringView Header() const { return {}; }
  virtual KivBasStringView Footer() const { return {}; }

 protected:
  // Adds this layout's section with the keys that every layout has.
  KivBasResult SaveSection(KivBasStringView layout_type, KivLogConfiguration& configuration,
                           KivLogConfigSection*& section) const;

 private:
  KivBasString name_;
};
