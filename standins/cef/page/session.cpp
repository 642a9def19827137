/*
 * Sends a page's commands over the shared connection under its session id, and takes the value out
 * of script replies.
 */
#include "page/session.h"

void Session::Send(std::string_view method, Json params, Connection::OnReply on_reply) const {
  if (!id_) return;
  if (!on_reply) return connection_.Send(*id_, method, std::move(params));
  // Attach and Detach let go of the old id, so the weak pointer expires and a late reply to the
  // former session is dropped.
  connection_.Send(*id_, method, std::move(params),
                   [id = std::weak_ptr(id_), on_reply = std::move(on_reply)](const Json& result) {
                     if (!id.expired()) on_reply(result);
                   });
}

void Session::Evaluate(const std::string& expression, Connection::OnReply on_value) const {
  Send("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"silent", true}},
       [on_value = std::move(on_value)](const Json& reply) { on_value(ValueOfScript(reply)); });
}

Json ValueOfScript(const Json& reply) {
  if (!reply.contains("result") || reply.contains("exceptionDetails")) return nullptr;
  return reply["result"].value("value", Json());
}
