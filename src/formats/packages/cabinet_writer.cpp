#include "formats/packages/cabinet_writer.h"

#include "formats/packages/cabinet_creator.h"

KivBasResult KivCabinetWriter::UnsupportedOperation(const void*, const void*) {
  KIV_TRACE_ERROR(logger_, BAS_E_NOT_AVAILABLE);
  return BAS_E_NOT_AVAILABLE;
}

KivBasResult KivCabinetWriter::AddFile(KivBasStringView source, KivBasStringView name_in_cabinet) {
  return KivBasAppendPair(files_, source, name_in_cabinet);
}

KivBasResult KivCabinetWriter::Build(KivBasStringView cabinet_path) {
  const KivBasResult result = Write(cabinet_path);
  if (Failed(result)) KIV_TRACE_ERROR(logger_, result, cabinet_path);
  return result;
}

KivBasResult KivCabinetWriter::Write(KivBasStringView cabinet_path) {
  KivCabinetCreator creator;
  KIV_TRY(creator.Create(cabinet_path));
  for (const auto& [path, name] : files_) {
    // The library cannot go on after a file that it failed to add, so it gets only files that are open already.
    KivBasFileStream source;
    const KivBasResult opened =
        source.Open(path, KivBasFileDisposition::kOpenExisting, KivBasFileAccess::kRead, KivBasFileShare::kAll);
    if (Failed(opened)) {
      KIV_TRACE_ERROR(logger_, opened, path);
      continue;
    }
    KIV_TRY(creator.Add(source, name));
  }
  return creator.Finish();
}
