#pragma once

#include "base/object/owner_ptr.h"
#include "base/object/ref_ptr.h"
#include "base/sync/critical_section.h"
#include "base/sync/event.h"
#include "net/http/connection_share.h"
#include "net/http/request.h"

class KivFmwHttpEngine;

// The module's one HTTP client, which lives for as long as anybody, a request or a response included, holds it, and
// keeps its connections open for as long. Any thread may use it.
//
//   KIV_TRY(KivFmwHttpSession::Acquire(session));
//   KIV_TRY(session->CreateRequest(request));
//   KIV_TRY(request->SetMethod("GET"));
//   KIV_TRY(request->SetUrl(url));
//   KIV_TRY(request->Send(response));
class KivFmwHttpSession {
 public:
  static KivBasResult Acquire(KivBasRefPtr<KivFmwHttpSession>& session);

  KivFmwHttpSession();
  ~KivFmwHttpSession();

  void AddRef();
  void Release();

  // Kinds 0 and 1 are the same, and there is no other.
  KivBasResult CreateRequest(KivBasRefPtr<KivFmwHttpRequest>& request, uint32_t kind = 0);

  // Guards the engine's records, every request's sends in flight, and the three calls below.
  KivBasCriticalSection& GetLock() { return lock_; }
  KivFmwHttpEngine& engine() { return *engine_; }
  KivFmwHttpConnectionShare& connections() { return connections_; }

  // Keeps a request from ending on another thread while one of its completions runs. Only BeginCompletion is called
  // with the lock held.
  void BeginCompletion(const KivFmwHttpRequest& request) { running_request_ = &request; }
  void CompletionDone();
  void WaitForCompletionOf(const KivFmwHttpRequest& request);

 private:
  KivBasResult Start();

  KivBasCriticalSection lock_;
  const KivFmwHttpRequest* running_request_ = nullptr;
  bool request_waits_ = false;
  KivBasEvent completion_ended_;
  KivBasEvent request_left_;
  KivFmwHttpConnectionShare connections_;
  KivBasOwnerPtr<KivFmwHttpEngine> engine_;
};
