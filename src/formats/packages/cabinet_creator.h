#pragma once

#include "base/native/windows.h"
#include "base/object/owner_ptr.h"
#include "system/files/file_stream.h"
#include "system/process/loaded_module.h"

#include <fci.h>

// One cabinet in the making: Cabinet.dll's compression interface and the callbacks that it works through. Unless Finish
// succeeds, what was written is deleted when the object ends.
class KivCabinetCreator {
 public:
  ~KivCabinetCreator();

  KivBasResult Create(KivBasStringView cabinet_path);
  KivBasResult Add(KivBasFileStream& source, KivBasStringView name);
  KivBasResult Finish();

 private:
  struct Callbacks;

  KivBasResult Describe(KivBasStringView cabinet_path);
  KivBasResult Load();
  KivBasResult Outcome(BOOL succeeded) const;

  KivBasLoadedModule library_;
  decltype(&FCICreate) create_ = nullptr;
  decltype(&FCIAddFile) add_file_ = nullptr;
  decltype(&FCIFlushCabinet) flush_cabinet_ = nullptr;
  decltype(&FCIDestroy) destroy_ = nullptr;

  HFCI context_ = nullptr;
  ERF error_{};
  CCAB parameters_{};

  KivBasString cabinet_path_;
  KivBasString temp_directory_;
  uint32_t temp_number_ = 1;
  KivBasFileStream* source_ = nullptr;
  KivBasVector<KivBasOwnerPtr<KivBasFileStream>> open_files_;
  KivBasResult first_failure_ = BAS_OK;
  bool cabinet_is_partial_ = false;
};
