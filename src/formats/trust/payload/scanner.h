#pragma once

#include "formats/trust/payload/payload_type.h"
#include "formats/trust/payload/site.h"

// Finds archives, installers and documents inside a region of a file. The source must outlive the scanner, which serves
// one thread at a time.
class KivFmwPayloadScanner {
 public:
  KivFmwPayloadScanner(KivBasSeekableStream& source, uint64_t region_start, uint32_t region_length)
      : view_(source),
        spare_view_(source),
        region_start_(region_start),
        position_(region_start),
        left_(region_length) {}

  // The next hit. FMW_W_SCAN_FINISHED follows the last.
  KivBasResult Scan(KivFmwPayloadType& type);

 private:
  KivBasResult MapWindow(uint32_t least, KivBasByteView& window);
  KivBasResult RunStartTests(KivFmwPayloadType& type);
  KivFmwPayloadType Slide(KivBasByteView window);
  KivBasResult Finish();
  KivFmwPayloadSite Here() { return {view_, spare_view_, region_start_, position_}; }

  KivFmwMappedView view_;
  // For the tests that look beyond the window.
  KivFmwMappedView spare_view_;
  const uint64_t region_start_;
  uint64_t position_;
  uint32_t left_;
  size_t start_test_ = 0;
};
