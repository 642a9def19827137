#pragma once

#include "base/object/ref_ptr.h"
#include "base/text/string_buffer.h"

// Names the user's temporary folder, which need not exist. Any thread may call it.
class KivBasTempFolderService : public KivBasRefObject {
 public:
  virtual KivBasResult GetTempDirectory(KivBasStringBuffer directory);
};

KivBasResult KivBasCreateTempFolderService(KivBasRefPtr<KivBasTempFolderService>& service);
