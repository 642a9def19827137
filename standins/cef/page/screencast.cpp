#include "page/screencast.h"

namespace {

// With this many frames unacknowledged the browser drops further ones, and does not make up for them.
constexpr int kFramesInFlight = 3;
constexpr std::chrono::milliseconds kQuietTime{150};

}  // namespace

void Screencast::Start() {
  frames_since_start_ = 0;
  newest_.reset();  // A start that was waiting for quiet is this one.
  // Each has a reply handler so that it is repeated if it comes too early; a start that is lost leaves the window
  // blank.
  session_.Send("Page.stopScreencast", Json::object(), [this](const Json&) {
    session_.Send("Page.startScreencast", {{"format", "png"}}, [](const Json&) {});
  });
}

void Screencast::FollowViewSize() {
  const SIZE size = view_.ClientSize();
  session_.Send("Emulation.setDeviceMetricsOverride", {{"width", std::max(size.cx, 1L)},
                                                       {"height", std::max(size.cy, 1L)},
                                                       {"screenWidth", GetSystemMetrics(SM_CXSCREEN)},
                                                       {"screenHeight", GetSystemMetrics(SM_CYSCREEN)},
                                                       {"deviceScaleFactor", 1},
                                                       {"mobile", false}});
  // The frame of the new size may be lost like the end of a burst, and a page that stands still sends no other.
  StartWhenQuiet();
}

// The end of a burst may be among the dropped frames. Starting anew makes up for it.
void Screencast::OnFrame(const Json& frame) {
  if (frozen_) return;
  session_.Send("Page.screencastFrameAck", {{"sessionId", frame.at("sessionId")}});
  view_.ShowFrame(frame.at("data"));
  if (++frames_since_start_ >= kFramesInFlight) StartWhenQuiet();
}

void Screencast::StartWhenQuiet() {
  if (frozen_) return;
  newest_ = std::make_shared<int>();
  ui_.PostDelayed(kQuietTime, [this, newest = std::weak_ptr(newest_)] {
    if (!newest.expired()) Start();
  });
}

void Screencast::Freeze() {
  frozen_ = true;
  newest_.reset();
}
