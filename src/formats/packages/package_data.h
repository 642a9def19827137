#pragma once

#include "base/text/string.h"
#include "log/trace.h"

// A program to download and run, as the page and products.cfg name it.
struct KivSetupPackageData {
  KivBasString file_name;
  KivBasString parameters;  // With a blank in front.
  KivBasString base_url;
  KivBasString progress_name;
  KivBasString report_name;
};

// The text is Base64 of the five fields in UTF-8, separated by '|'. An empty URL stands for the default download
// folder.
KivBasResult KivSetupParsePackageData(KivBasStringView text, KivNamedLogger logger, KivSetupPackageData& package);
