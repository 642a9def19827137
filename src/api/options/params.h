#pragma once

#include "api/options/options.h"

class KivBasVariant;

// The parameters that a package keeps in its products.cfg. The properties' products are named as in the file.
class KivSetupParams final : public KivSetupOptions {
 public:
  explicit KivSetupParams(KivNamedLogger logger) : KivSetupOptions(logger) {}

  // Forgets the last file. A document of another shape gives BAS_E_INVALID_DATA; unknown members are skipped.
  KivBasResult Parse(KivBasStringView path);

  // The "pck" texts of "post_install_steps", in their order.
  const KivBasStringVector& GetPostInstallSteps() const { return post_install_steps_; }

 private:
  using MemberReader = KivBasResult (KivSetupParams::*)(KivBasStringView name, KivBasStringView value);

  KivBasResult ReadDocument(const KivBasVariant& document);
  KivBasResult ReadObjects(const KivBasVariant& array, MemberReader read);
  KivBasResult ReadParam(KivBasStringView name, KivBasStringView value);
  KivBasResult ReadProperty(KivBasStringView name, KivBasStringView value);
  KivBasResult ReadPostInstallStep(KivBasStringView name, KivBasStringView value);

  KivBasStringVector post_install_steps_;
};
