#pragma once

#include <span>

#include "formats/trust/payload/payload_type.h"
#include "formats/trust/payload/site.h"

// A format that is only looked for at the start of a region.
struct KivFmwStartTest {
  enum class OnHit { kReport, kReportUnlessOutdone, kFinishScan };

  bool (*matches)(const KivFmwPayloadSite& site);
  KivFmwPayloadType type;
  OnHit on_hit = OnHit::kReport;
};

// In the order in which they run.
std::span<const KivFmwStartTest> KivFmwStartTests();
