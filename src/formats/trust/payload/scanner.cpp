/*
 * Searches a region for payloads and hands back one hit per call. The tests for the region's start
 * run first, while position_ still points there; after them Slide tries one byte position after
 * another. position_, left_ and start_test_ keep the progress between calls, so the next Scan goes
 * on where the last one stopped.
 */
#include "formats/trust/payload/scanner.h"

#include <algorithm>

#include "formats/trust/payload/magic.h"
#include "formats/trust/payload/start_tests.h"
#include "formats/trust/results.h"

namespace {

constexpr uint32_t kWordSize = sizeof(uint32_t);
constexpr uint32_t kWindowSize = 0x40000;

}  // namespace

KivBasResult KivFmwPayloadScanner::Scan(KivFmwPayloadType& type) {
  type = kPayloadNone;
  KivBasByteView window;
  KIV_TRY(MapWindow(kWordSize + 1, window));
  KIV_TRY(RunStartTests(type));
  while (type == kPayloadNone) {
    KIV_TRY(MapWindow(kWordSize, window));
    type = Slide(window);
  }
  return BAS_OK;
}

KivBasResult KivFmwPayloadScanner::MapWindow(uint32_t least, KivBasByteView& window) {
  if (left_ < least) return Finish();
  // The window stays while it lasts, or a region full of hits would be read again for each.
  if (position_ + least > view_.offset() + view_.available()) {
    // Slide cannot form a word from the last three bytes of a window, so the new one starts with
    // them and a signature across the edge is still found.
    const KivBasResult result = view_.Map(position_, std::min(left_, kWindowSize), KivFmwMapMode::kShrinkOnFailure);
    if (result == BAS_E_END_OF_DATA) return Finish();
    KIV_TRY(result);
  }
  window = view_.bytes().Mid(static_cast<size_t>(position_ - view_.offset()), left_);
  return window.Size() < least ? Finish() : BAS_OK;
}

KivBasResult KivFmwPayloadScanner::RunStartTests(KivFmwPayloadType& type) {
  while (start_test_ < KivFmwStartTests().size()) {
    const KivFmwStartTest& test = KivFmwStartTests()[start_test_++];
    if (!test.matches(Here())) continue;
    if (test.on_hit == KivFmwStartTest::OnHit::kFinishScan) return Finish();
    // A kReportUnlessOutdone hit is only noted here; a later test that reports replaces it.
    type = test.type;
    if (test.on_hit == KivFmwStartTest::OnHit::kReport) break;
  }
  return BAS_OK;
}

KivFmwPayloadType KivFmwPayloadScanner::Slide(KivBasByteView window) {
  KivFmwPayloadType type = kPayloadNone;
  for (size_t offset = 0; type == kPayloadNone && offset + kWordSize <= window.Size(); ++offset) {
    uint32_t word = 0;
    std::memcpy(&word, window.Data() + offset, kWordSize);
    type = KivFmwMatchMagic(word, Here());
    // Moves on even after a hit, or the next Scan would report the same one again.
    ++position_;
    --left_;
  }
  return type;
}

KivBasResult KivFmwPayloadScanner::Finish() {
  left_ = 0;
  return FMW_W_SCAN_FINISHED;
}
