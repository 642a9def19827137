#pragma once

#include "log/config/configuration.h"

class KivBasStream;

// Where a reader gets its lines, without their breaks. BAS_E_END_OF_DATA when none is left.
class KivLogConfigLineSource {
 public:
  virtual KivBasResult ReadLine(KivBasString& line) = 0;

 protected:
  ~KivLogConfigLineSource() = default;
};

// Reads a text of sections and keys. A bad line is noted and skipped, and never fails the text.
class KivLogConfigReader : public KivLogConfiguration {
 public:
  struct RejectedLine {
    uint64_t number;  // From 1.
    KivBasResult reason;
  };

  // Each starts from an empty configuration. A failure to read is returned, and leaves what was read before it.
  KivBasResult Parse(KivLogConfigLineSource& source);
  KivBasResult ParseText(KivBasStringView text);
  KivBasResult LoadFromFile(KivBasStringView path);
  KivBasResult LoadFromStream(KivBasStream& stream);

  const KivBasVector<RejectedLine>& rejected_lines() const { return rejected_lines_; }

 private:
  KivBasVector<RejectedLine> rejected_lines_;
};
