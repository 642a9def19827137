#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "process/browser_process.h"
#include "support/json.h"
#include "support/log_file.h"
#include "support/task_thread.h"

// The DevTools protocol over the browser's pipes: JSON messages, each ended by a NUL. One thread reads and one writes,
// so any thread may send without waiting. Events and replies are handed over on the UI thread, in the order of arrival.
class Connection {
 public:
  // The session that stands for the browser as a whole.
  static constexpr char kNoSession[] = "";

  struct Event {
    std::string session;
    std::string method;
    Json params;
  };
  // Gets the command's result, or null when the browser refused it. Not called when no answer comes. A command that has
  // one is repeated if it finds its page between two documents.
  using OnReply = std::function<void(const Json& result)>;

  class Listener {
   public:
    virtual void OnEvent(const Event& event) = 0;
    // The browser has closed its pipe.
    virtual void OnDisconnected() = 0;
    // A message was too large to hold, and has been skipped.
    virtual void OnMessageLost() = 0;

   protected:
    ~Listener() = default;
  };

  Connection(TaskThread& ui, Listener& listener, const LogFile& log) : ui_(ui), listener_(listener), log_(log) {}

  void Start(BrowserPipes pipes);
  void Send(const std::string& session, std::string_view method, Json params = Json::object(), OnReply on_reply = {});

  // Closes the command pipe behind what has been sent, which makes the browser leave.
  void Close();
  // After Close, once the browser is gone.
  void Join();

 private:
  struct Awaited {
    OnReply on_reply;
    std::string text;  // The command, which may have to be repeated.
  };

  void ReadUntilClosed(const UniqueHandle& pipe);
  void WriteUntilClosed(UniqueHandle pipe);
  void Dispatch(Json& message);
  void Repeat(int id);
  OnReply TakeReplyHandler(int id);

  TaskThread& ui_;
  Listener& listener_;
  const LogFile& log_;

  std::mutex mutex_;
  std::condition_variable has_output_;
  std::string output_;
  bool closed_ = false;
  int last_id_ = 0;
  std::map<int, Awaited> awaited_;

  std::thread reader_;
  std::thread writer_;
};
