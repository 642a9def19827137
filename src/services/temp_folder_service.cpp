#include "services/temp_folder_service.h"

#include "services/text_answer.h"
#include "system/files/temp_names.h"

KivBasResult KivBasTempFolderService::GetTempDirectory(KivBasStringBuffer directory) {
  return KivBasAssignOnSuccess(KivBasGetTempDirectoryToBuffer, directory);
}

KivBasResult KivBasCreateTempFolderService(KivBasRefPtr<KivBasTempFolderService>& service) { return service.Create(); }
