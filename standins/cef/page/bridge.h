#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cef/app.h"
#include "page/script_context.h"
#include "support/json.h"

class Runtime;

// The renderer thread's work: the extensions, the contexts that may call them, and the messages for the pages.
// The operations named Queue… are for any thread; the others belong to the renderer thread.
class Bridge {
 public:
  explicit Bridge(Runtime& runtime) : runtime_(runtime) {}

  // The handler, which may be null, registers its extensions now.
  void Start(const CefRefPtr<CefRenderProcessHandler>& handler);
  void Stop();
  bool AddExtension(const CefString& name, const CefString& source, const CefRefPtr<CefV8Handler>& handler);
  // Any thread between Start and Stop, when they do not change.
  std::vector<std::string> ExtensionSources() const;

  void QueueAdmission(ContextAddress address);
  // Without an id, of all the browser's contexts.
  void QueueRelease(const CefRefPtr<Browser>& browser, std::optional<int> context_id);
  bool QueueMessage(const CefRefPtr<Browser>& browser, const CefRefPtr<CefProcessMessage>& message);

  // A call of a native function comes in two halves, in either order: the call itself, which names a ticket, and the
  // request with which the page waits for that ticket's answer. While one document waits, every document of its
  // process stands still, so each request is answered even when its document goes in the middle of the call.
  // A document names itself before its first call, as the beginning of each of its tickets. When it goes, its waiting
  // requests are refused, and so are those that arrive later: the call of one may have been lost on its way, as when
  // the frame moves to another process.
  void QueueDocumentName(const CefRefPtr<Browser>& browser, int context_id, Json name);
  void QueueCall(const CefRefPtr<Browser>& browser, int context_id, Json call);
  void QueueAnswerRequest(const std::string& ticket, const std::string& request_id, const std::string& frame_id);
  // A message that could not be held may have been a call, so the next request that finds no answer is answered with
  // an exception, and so is one that waits already. While a document waits, no other document of its process calls.
  void QueueLostCall();
  // A browser that has closed hears no more calls from these frames, so their requests are answered as refused.
  void QueueFarewell(std::vector<std::string> frame_ids);
  // While a frame leaves its document, the call of a request may never come, and the document cannot go before its
  // request is answered; so those that have no answer yet are refused. A frame that stays ends its leaving.
  void QueueFrameLeaving(const std::string& frame_id, bool leaving);

  bool Enter(ScriptContext* context);
  bool Exit(ScriptContext* context);
  ScriptContext* current_context() const { return entered_.empty() ? nullptr : entered_.back().get(); }
  bool page_is_waiting() const { return page_is_waiting_; }

 private:
  struct Extension {
    CefString name;
    std::string source;
    CefRefPtr<CefV8Handler> handler;
  };
  struct Answer {
    std::string ticket;
    std::string text;
  };
  // A document waits for one call at a time, so only its last answer is kept.
  struct Caller {
    CefRefPtr<ScriptContext> context;
    Answer answer;
    std::string document;  // The name that it gave itself.
  };
  struct WaitingRequest {
    std::string id;
    std::string frame_id;
    std::string document;
  };
  using Document = std::pair<const Browser*, int>;  // The browser and the context id.

  void Post(std::function<void()> task);
  void Release(const Browser& browser, std::optional<int> context_id);
  std::vector<Caller>::iterator FindCaller(const Browser& browser, int context_id);
  void Call(const Browser& browser, int context_id, const Json& call);
  Json Execute(ScriptContext& context, const Json& call);
  // Sends the answer if its request has come.
  void Deliver(const Answer& answer);
  void RefuseRequestsOfGoneDocuments();
  void RefuseForLostCalls();

  Runtime& runtime_;
  CefRefPtr<CefRenderProcessHandler> handler_;
  bool takes_extensions_ = false;
  std::vector<Extension> extensions_;
  std::vector<Caller> callers_;
  // The last refused call of each document that may not call; with one for all, a request could wait for ever.
  std::map<Document, Answer> refusals_;
  std::map<std::string, WaitingRequest> waiting_requests_;  // By ticket.
  std::set<std::string> closed_frames_;
  std::set<std::string> gone_documents_;  // By name.
  std::set<std::string> leaving_frames_;
  std::vector<CefRefPtr<ScriptContext>> entered_;
  bool page_is_waiting_ = false;
  int lost_calls_ = 0;
};
