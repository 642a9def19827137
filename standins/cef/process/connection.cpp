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
  if (const auto entry = awaited_.find(id); entry != awaited_.end()) output_ += entry->second.text;
  has_output_.notify_one();
}

void Connection::Close() {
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

void Connection::ReadUntilClosed(const UniqueHandle& pipe) {
  std::vector<char> buffer(kReadSize);
  std::string text;
  DWORD size = 0;
  while (ReadFile(pipe.get(), buffer.data(), buffer.size(), &size, nullptr)) {
    std::string_view rest(buffer.data(), size);
    for (size_t end = rest.find('\0'); end != std::string_view::npos; end = rest.find('\0')) {
      text.append(rest.substr(0, end));
      rest.remove_prefix(end + 1);
      ui_.Post([this, message = Json::parse(text, nullptr, false)]() mutable { Dispatch(message); });
      text.clear();
    }
    text.append(rest);
  }
  ui_.Post([this] { listener_.OnDisconnected(); });
}

void Connection::WriteUntilClosed(UniqueHandle pipe) {
  for (;;) {
    std::string batch;
    {
      std::unique_lock lock(mutex_);
      has_output_.wait(lock, [this] { return closed_ || !output_.empty(); });
      if (output_.empty()) return;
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
      on_reply(message["result"]);
    }
  } catch (const Json::exception& error) {
    log_.Write(std::string("A message from the browser was not understood: ") + error.what());
  }
}

Connection::OnReply Connection::TakeReplyHandler(int id) {
  const std::lock_guard lock(mutex_);
  auto entry = awaited_.extract(id);
  return entry ? std::move(entry.mapped().on_reply) : OnReply();
}
