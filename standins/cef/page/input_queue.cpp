#include "page/input_queue.h"

#include "support/text.h"
#include "window/clipboard.h"

void InputQueue::Push(InputEvent event) {
  if (!session_.attached()) return;
  if (event.IsMouseMove() && !events_.empty() && events_.back().IsMouseMove()) events_.pop_back();
  events_.push_back(std::move(event));
  if (!busy_) SendNext();
}

void InputQueue::OnNewDocument() {
  told_origin_.reset();
  events_.clear();
  busy_ = false;
  ++turn_;
}

void InputQueue::SendNext() {
  if (events_.empty()) return;
  InputEvent& event = events_.front();
  const std::optional<POINT> origin = event.screen_origin;
  if (origin && (!told_origin_ || told_origin_->x != origin->x || told_origin_->y != origin->y)) {
    told_origin_ = origin;
    session_.Evaluate("__kivHost.screenOrigin = " + ToText({{"x", origin->x}, {"y", origin->y}}), Await());
  } else if (std::exchange(event.copies_selection, false)) {
    session_.Evaluate("__kivHost.selectedText()", [this, go_on = Await()](const Json& text) {
      if (text.is_string() && text != "") WriteClipboard(view_.window(), ToWide(text.get<std::string>()));
      go_on(text);
    });
  } else {
    session_.Send(event.method, std::move(event.params), Await());
    events_.pop_front();
  }
}

Connection::OnReply InputQueue::Await() {
  busy_ = true;
  return [this, turn = turn_](const Json&) {
    if (turn != turn_) return;
    busy_ = false;
    SendNext();
  };
}
