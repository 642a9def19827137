#pragma once

#include <string>

#include "process/connection.h"

// A request that the browser holds back until it is told what to do with it. Any thread.
class PausedRequest {
 public:
  struct Response {
    int status = 200;
    std::string mime_type = {};
    Json headers = Json::array();
    std::string body = {};
  };

  PausedRequest(Connection& connection, std::string id) : connection_(connection), id_(std::move(id)) {}

  void Fulfill(Response response) const;
  void Fail() const { Send("Fetch.failRequest", {{"errorReason", "Failed"}}); }
  void SendToNetwork() const { Send("Fetch.continueRequest", Json::object()); }

  // The request is paused again when the server has answered, and ContinueResponse ends that.
  void SendToNetworkAndWatch() const { Send("Fetch.continueRequest", {{"interceptResponse", true}}); }
  void ContinueResponse(int status, const Json& headers) const {
    Send("Fetch.continueResponse", {{"responseCode", status}, {"responseHeaders", headers}});
  }

  static Json Header(std::string_view name, std::string_view value) { return {{"name", name}, {"value", value}}; }

 private:
  void Send(std::string_view method, Json params) const;

  Connection& connection_;
  std::string id_;
};
