#pragma once

#include "process/connection.h"

// The commands of one page. What is sent before it is attached or after it is detached is dropped, and so are replies
// that come after that. UI thread.
class Session {
 public:
  explicit Session(Connection& connection) : connection_(connection) {}

  void Attach(std::string id) { id_ = std::make_shared<const std::string>(std::move(id)); }
  void Detach() { id_.reset(); }
  bool attached() const { return id_ != nullptr; }
  std::string id() const { return id_ ? *id_ : std::string(); }

  void Send(std::string_view method, Json params = Json::object(), Connection::OnReply on_reply = {}) const;

  // Evaluates the expression in the top document. The handler gets its value, or null when it fails.
  void Evaluate(const std::string& expression, Connection::OnReply on_value) const;

 private:
  Connection& connection_;
  std::shared_ptr<const std::string> id_;
};

// The value in the reply to a command that ran a script, or null.
Json ValueOfScript(const Json& reply);
