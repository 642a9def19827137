#pragma once

#include "base/containers/vector.h"
#include "base/text/string_view.h"

// The crash endpoint's answers, which are plain text. One that cannot be understood gives BAS_E_INVALID_OPERATION.

struct KivSetupPreCheckAnswer {
  static constexpr int32_t kSilence = -1;
  static constexpr int32_t kNoReport = 0;
  static constexpr int32_t kMiniReport = 1;
  static constexpr int32_t kFullReport = 2;

  // The views point into the body.
  KivBasResult Parse(KivBasStringViewA body);
  bool BringsData() const { return wish == 3 || wish == 4; }

  int32_t wish = kSilence;
  KivBasStringViewA token;
  KivBasStringViewA data;
};

struct KivSetupUploadAnswer {
  KivBasResult Parse(KivBasStringViewA body);

  bool asks_again = false;
  KivBasVector<uint32_t> indices;  // Into the files that were just sent.
};
