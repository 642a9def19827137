#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cef/client.h"
#include "page/cross_origin_rules.h"
#include "page/paused_request.h"
#include "page/resource_job.h"

class Browser;
class Runtime;

// Decides who answers each request of the browser program: the bridge, a scheme's factory, the client, the network or
// nobody. Any thread, except where said.
class RequestRouter {
 public:
  explicit RequestRouter(Runtime& runtime);

  bool AddScheme(const std::string& scheme);
  bool SetSchemeFactory(const std::string& scheme, const CefRefPtr<CefSchemeHandlerFactory>& factory);
  std::vector<std::string> Schemes() const;
  CrossOriginRules& cross_origin_rules() { return cross_origin_rules_; }

  // The reserved paths of every synthetic origin. They begin with a secret that only documents of that origin are told.
  std::string answer_path() const { return reserved_path_ + "answer/"; }
  std::string scheme_path() const { return reserved_path_ + "scheme/"; }

  // UI thread.
  void OnRequestPaused(const Json& event);
  // IO thread: releases the factories, and the handlers that never called back.
  void Stop();

 private:
  struct Request {
    PausedRequest paused;
    CefRefPtr<Browser> browser;
    CefRefPtr<CefFrame> frame;
    std::string url;
    Json headers;  // To add to the response.
    bool synthetic;
  };

  void OnResponsePaused(const PausedRequest& paused, const Json& event) const;
  void RouteToScheme(Request request, const std::string& mapped_url);
  void RouteToClient(Request request);
  // IO thread.
  void Serve(const Request& request, const CefRefPtr<CefResourceHandler>& handler);
  static void LeaveUnserved(const Request& request);

  Runtime& runtime_;
  const std::string reserved_path_;
  CrossOriginRules cross_origin_rules_;
  mutable std::mutex mutex_;
  std::map<std::string, CefRefPtr<CefSchemeHandlerFactory>> schemes_;
  std::vector<CefRefPtr<ResourceJob>> jobs_;  // IO thread.
};
