#pragma once

#include "page/session.h"
#include "support/task_thread.h"
#include "window/view.h"

// Keeps a page as large as its view, and the view supplied with the page's frames. The browser sends one only when
// something has changed. UI thread.
class Screencast {
 public:
  Screencast(const Session& session, View& view, TaskThread& ui) : session_(session), view_(view), ui_(ui) {}

  // Also when it runs already, which brings a frame of the page as it now is.
  void Start();
  void FollowViewSize();
  void OnFrame(const Json& frame);
  // Frames are no longer shown.
  void Freeze();

 private:
  // Starts anew once nothing has changed for a moment.
  void StartWhenQuiet();

  const Session& session_;
  View& view_;
  TaskThread& ui_;
  bool frozen_ = false;
  int frames_since_start_ = 0;
  // Stands for the newest change: when it expires, so does the wait for that change to prove the last of its burst.
  std::shared_ptr<int> newest_;
};
