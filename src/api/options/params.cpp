#include "api/options/params.h"

#include "base/json/variant.h"
#include "base/text/text_compare.h"
#include "log/trace_failure.h"
#include "system/files/json_file.h"

KivBasResult KivSetupParams::Parse(KivBasStringView path) {
  KIV_TRACE_DEBUG(logger_, path);
  Reset();
  post_install_steps_.Clear();
  KivBasVariant document;
  KIV_TRY_TRACED(logger_, KivBasJsonParseFile(path, document), path);
  KIV_TRY_TRACED(logger_, ReadDocument(document), path);
  KIV_TRACE_DEBUG(logger_, post_install_steps_.Size());
  return BAS_OK;
}

KivBasResult KivSetupParams::ReadDocument(const KivBasVariant& document) {
  const KivBasVariant& version = document[L"data_version"];
  if (!version.IsNumber() || version.Text() != L"1") return BAS_E_INVALID_DATA;
  KIV_TRY(ReadObjects(document[L"params"], &KivSetupParams::ReadParam));
  const KivBasVariant* const steps = document.FindMember(L"post_install_steps");
  return steps ? ReadObjects(*steps, &KivSetupParams::ReadPostInstallStep) : BAS_OK;
}

KivBasResult KivSetupParams::ReadObjects(const KivBasVariant& array, MemberReader read) {
  if (!array.IsArray()) return BAS_E_INVALID_DATA;
  for (const KivBasVariant& element : *array.AsArray()) {
    if (!element.IsObject()) {
      KIV_TRACE_ERROR(logger_, L"not an object");
      continue;
    }
    for (const auto& [name, value] : *element.AsObject()) {
      if (value.IsString()) {
        KIV_TRY_TRACED(logger_, (this->*read)(name, value.Text()), name);
      } else {
        KIV_TRACE_ERROR(logger_, L"not a string", name);
      }
    }
  }
  return BAS_OK;
}

KivBasResult KivSetupParams::ReadParam(KivBasStringView name, KivBasStringView value) {
  const auto is = [name](KivBasStringView known) { return KivBasCompareTextNoCaseAscii(name, known) == 0; };
  if (is(kInstall)) return task_.install.AddList(value, KivSetupAllRule::kRefused);
  if (is(kUninstall)) return task_.uninstall.AddList(value, KivSetupAllRule::kAlone);
  if (is(kRepair)) return task_.repair.AddList(value, KivSetupAllRule::kAlone);
  if (is(kUpdate)) {
    task_.update = true;
  } else if (is(L"beta")) {
    beta_ = true;
  } else if (is(kMode)) {
    offline_ |= KivBasCompareTextNoCaseAscii(value, kOffline) == 0;
  } else if (is(kPck)) {
    task_.has_pck = true;
    return task_.pck.Assign(value);
  } else {
    return ReadProperty(name, value);
  }
  return BAS_OK;
}

KivBasResult KivSetupParams::ReadProperty(KivBasStringView name, KivBasStringView value) {
  const size_t dot = name.FindChar(L'.');
  if (dot != kKivBasNotFound && dot + 1 < name.Length())
    return AppendProperty(name.Left(dot), name.Mid(dot + 1), value);
  KIV_TRACE_ERROR(logger_, L"unknown parameter", name);
  return BAS_OK;
}

KivBasResult KivSetupParams::ReadPostInstallStep(KivBasStringView name, KivBasStringView value) {
  if (KivBasCompareTextNoCaseAscii(name, kPck) == 0) return post_install_steps_.PushBack(value);
  KIV_TRACE_ERROR(logger_, L"unknown step", name);
  return BAS_OK;
}
