#pragma once

#include "base/object/ref_ptr.h"
#include "base/text/string.h"
#include "log/trace.h"

// Packs files into one cabinet with MSZIP compression, through Windows' Cabinet.dll. For one thread at a time.
class KivCabinetWriter : public KivBasRefObject {
 public:
  explicit KivCabinetWriter(KivNamedLogger logger) : logger_(logger) {}

  KivBasResult UnsupportedOperation(const void*, const void*);
  KivBasResult AddFile(KivBasStringView source, KivBasStringView name_in_cabinet);

  // Writes the files added so far; one that cannot be opened is traced and left out. The path is a full one. A failure
  // leaves no partial cabinet.
  KivBasResult Build(KivBasStringView cabinet_path);

 private:
  KivBasResult Write(KivBasStringView cabinet_path);

  KivNamedLogger logger_;
  KivBasStringPairList files_;
};

inline KivBasResult CreateCabinetWriter(KivNamedLogger logger, KivBasRefPtr<KivCabinetWriter>& writer) {
  return writer.Create(logger);
}
