/*
 * Exchanges NUL-terminated JSON messages with the browser over two pipes. Send appends a command
 * to a buffer that the writer thread empties; the reader thread cuts its input into messages and
 * posts them to the UI thread, where Dispatch tells events from replies. One mutex guards the
 * buffer, the ids and the awaited replies. Shutting down takes Close first and then Join, as the
 * writer stops after Close and the reader when the browser's end is shut.
 */
#include "process/connection.h"

#include <vector>

namespace {

constexpr size_t kReadSize = 256 * 1024;
constexpr std::chrono::milliseconds kRepeatPause{20};

// A new document is reported a moment before the browser takes commands for it.
bool CameTooEarly(const Json& reply) {
  return reply.contains("error") && reply["error"].value("message", "") == "Not attached to an active page";
}

}  // namespace

void Connection::Start(BrowserPipes pipes) {
  reader_ = std::thread(&Connection::ReadUntilClosed, this, std::move(pipes.answers));
  writer_ = std::thread(&Connection::WriteUntilClosed, this, std::move(pipes.commands));
}

void Connection::Send(const std::string& session, std::string_view method, Json params, OnReply on_reply) {
  Json command = {{"method", method}, {"params", std::move(params)}};
  if (!session.empty()) command["sessionId"] = session;

  // Number, buffer and handler change under one lock, so commands leave in the order of their ids
  // and a reply cannot come before its handler is in place.
  const std::lock_guard lock(mutex_);
  if (closed_) return;
  command["id"] = ++last_id_;
  std::string text = ToText(command) + '\0';
  output_ += text;
  if (on_reply) awaited_[last_id_] = {std::move(on_reply), std::move(text)};
  has_output_.notify_one();
}

void Connection::Repeat(int id) {
  const std::lock_guard lock(mutex_);
  // An early refusal leaves the entry in the map, so the same text goes out again under the same
  // id. After Close the map is empty and nothing is repeated.
  if (const auto entry = awaited_.find(id); entry != awaited_.end()) output_ += entry->second.text;
  has_output_.notify_one();
}

void Connection::Close() {
  // Destroying a handler may run destructors that call Send, which takes the same mutex.
  decltype(awaited_) unanswered;  // Released outside the lock.
  const std::lock_guard lock(mutex_);
  closed_ = true;
  unanswered.swap(awaited_);
  has_output_.notify_one();
}

void Connection::Join() {
  writer_.join();
  reader_.join();
}

// A page's call can be larger than memory allows, and is then skipped, for the bridge to refuse.
void Connection::ReadUntilClosed(const UniqueHandle& pipe) {
  std::vector<char> buffer(kReadSize);
  std::string text;
  bool lost = false;  // The message being read could not be held; the rest of it is skipped.
  DWORD size = 0;
  while (ReadFile(pipe.get(), buffer.data(), buffer.size(), &size, nullptr)) {
    // A read can end anywhere: "A\0B" completes message A and leaves B in `text` for the next
    // read.
    for (std::string_view rest(buffer.data(), size); !rest.empty();) {
      const size_t end = rest.find('\0');
      const std::string_view part = rest.substr(0, end);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
      try {
        if (!lost) text.append(part);
        // Malformed text does not throw here but gives a discarded value, which Dispatch then
        // logs.
        if (!lost && end != std::string_view::npos)
          ui_.Post([this, message = Json::parse(text, nullptr, false)]() mutable { Dispatch(message); });
      } catch (const std::bad_alloc&) {
        lost = true;
      }
      if (lost) std::string().swap(text);
      if (end == std::string_view::npos) continue;
      if (lost) {
        log_.Write("A message from the browser was too large to hold.");
        ui_.Post([this] { listener_.OnMessageLost(); });
      }
      lost = false;
      // One huge message should not keep its memory for the rest of the connection.
      if (text.capacity() > kReadSize) std::string().swap(text);
      text.clear();
    }
  }
  ui_.Post([this] { listener_.OnDisconnected(); });
}

void Connection::WriteUntilClosed(UniqueHandle pipe) {
  for (;;) {
    std::string batch;
    {
      std::unique_lock lock(mutex_);
      has_output_.wait(lock, [this] { return closed_ || !output_.empty(); });
      // After Close, what is still buffered is written first; returning then closes the pipe.
      if (output_.empty()) return;
      // Swapped out so that a slow write does not hold the lock and stall senders.
      batch.swap(output_);
    }
    DWORD written = 0;
    WriteFile(pipe.get(), batch.data(), batch.size(), &written, nullptr);  // The reader reports a broken pipe.
  }
}

// Handlers read members without asking first, so a message of an unexpected shape ends here.
void Connection::Dispatch(Json& message) {
  try {
    if (!message.contains("id")) {
      listener_.OnEvent({message.value("sessionId", ""), message.at("method"), std::move(message["params"])});
    } else if (CameTooEarly(message)) {
      ui_.PostDelayed(kRepeatPause, [this, id = message["id"].get<int>()] { Repeat(id); });
    } else if (const OnReply on_reply = TakeReplyHandler(message["id"])) {
      // A refused command has no "result", and the handler gets null.
      on_reply(message["result"]);
    }
  } catch (const Json::exception& error) {
    log_.Write(std::string("A message from the browser was not understood: ") + error.what());
  } catch (const std::bad_alloc&) {
    log_.Write("A message from the browser was too large to handle.");
    listener_.OnMessageLost();
  }
}

Connection::OnReply Connection::TakeReplyHandler(int id) {
  const std::lock_guard lock(mutex_);
  // Taken out of the map, so a handler runs once at most, and without the lock, so it may send.
  auto entry = awaited_.extract(id);
  return entry ? std::move(entry.mapped().on_reply) : OnReply();
}
