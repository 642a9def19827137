#pragma once

#include "base/native/windows.h"
#include "base/text/string_view.h"

// Names a class and the module that serves it: {.module_name = kEngineModuleName, .class_id = kEngineClassId}. The
// component and the version lead to the module's folder, for callers that give none.
struct KivFmwModuleDescriptor {
  KivBasStringView component{};
  KivBasStringView version{};
  KivBasStringView module_name{};  // Without ".dll".
  GUID class_id{};
};
