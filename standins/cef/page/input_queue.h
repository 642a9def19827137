#pragma once

#include <deque>

#include "page/session.h"
#include "window/view.h"

// Hands input to a page one event at a time. So each mouse event is seen with the window position of its own moment,
// and a busy page gets the pointer's newest place, not a backlog. UI thread.
class InputQueue {
 public:
  InputQueue(const Session& session, const View& view) : session_(session), view_(view) {}

  void Push(InputEvent event);
  // A new top document knows nothing of the window, and will not answer for the old one.
  void OnNewDocument();

 private:
  void SendNext();
  // Marks the queue busy, and returns the handler that ends this.
  Connection::OnReply Await();

  const Session& session_;
  const View& view_;
  std::deque<InputEvent> events_;
  std::optional<POINT> told_origin_;
  bool busy_ = false;
  int turn_ = 0;
};
