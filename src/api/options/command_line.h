#pragma once

#include "api/options/options.h"

class KivBasOptionList;

// The options of the bootstrap's command line, which both it and the engine read.
class KivSetupCommandLine final : public KivSetupOptions {
 public:
  explicit KivSetupCommandLine(KivNamedLogger logger) : KivSetupOptions(logger) {}

  // Options that contradict one another give BAS_E_INVALID_DATA and leave none set. The products.cfg at `params_path`
  // fills in what the command line leaves open; one that is missing or faulty is no failure.
  KivBasResult Parse(KivBasStringView command_line, KivBasStringView params_path = {});

  // Of the last Parse that succeeded.
  KivBasStringView GetText() const { return text_; }

  bool IsCrash() const { return crash_; }
  bool HasPackageDir() const { return package_dir_.given; }
  KivBasStringView GetPackageDir() const { return package_dir_.path; }
  bool HasApiDllDir() const { return api_dll_dir_.given; }
  KivBasStringView GetApiDllDir() const { return api_dll_dir_.path; }

 private:
  struct Folder {
    bool given = false;
    KivBasString path;
  };

  void ResetAll();
  KivBasResult Read(KivBasStringView command_line);
  KivBasResult ReadTask(const KivBasOptionList& options);
  KivBasResult AddProperty(KivBasStringView product, KivBasStringView property, KivBasStringView value);
  KivBasResult Validate() const;
  uint32_t CountTasks() const;
  KivBasResult MergeParamsIfSound(KivBasStringView path);
  KivBasResult MergeParams(KivBasStringView path);
  KivBasResult MergeProperties(KivBasStringView product, const KivBasStringPairList& properties);

  KivBasString text_;
  bool crash_ = false;
  Folder package_dir_;
  Folder api_dll_dir_;
};
