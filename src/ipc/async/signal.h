#pragma once

#include "base/containers/vector.h"
#include "base/sync/critical_section.h"
#include "base/sync/event.h"
#include "ipc/async/handler_table.h"

class KivFmwAsyncSignalHub;

// A flag that any thread can raise to have its handlers called on the dispatcher thread, in every cycle until it is
// lowered. It needs no kernel object of its own. Its hub outlives it, and its handlers are removed before it ends.
class KivFmwAsyncSignal {
 public:
  explicit KivFmwAsyncSignal(KivFmwAsyncSignalHub& hub) : hub_(hub) {}
  KivFmwAsyncSignal(const KivFmwAsyncSignal&) = delete;
  KivFmwAsyncSignal& operator=(const KivFmwAsyncSignal&) = delete;
  ~KivFmwAsyncSignal() { Deactivate(); }

  KivBasResult Activate();
  void Deactivate();

 private:
  friend class KivFmwAsyncSignalHub;

  KivFmwAsyncSignalHub& hub_;
  bool active_ = false;
};

class KivFmwSignalHandler {
 public:
  virtual void OnSignal(KivFmwAsyncSignal& signal) = 0;

 protected:
  ~KivFmwSignalHandler() = default;
};

// All the signals of one dispatcher behind one event. Any thread may call it, but Process only the dispatcher's. Its
// lock is not held while a handler runs.
class KivFmwAsyncSignalHub {
 public:
  KivBasResult Initialize();

  KivBasResult AddHandler(KivFmwAsyncSignal& signal, KivFmwSignalHandler& handler);
  void RemoveHandler(KivFmwAsyncSignal& signal, KivFmwSignalHandler& handler);

  // Set while an active signal has a handler; the dispatcher then calls Process.
  KivBasEvent& Event() { return event_; }
  KivBasResult Process();

 private:
  friend class KivFmwAsyncSignal;

  // A signal that leaves during a pass is only flagged, so that one raised again at once keeps its place.
  struct Queued {
    KivFmwAsyncSignal* signal = nullptr;
    bool removed = false;
  };

  KivBasResult Queue(KivFmwAsyncSignal& signal);
  void Dequeue(KivFmwAsyncSignal& signal);
  size_t FindQueued(const KivFmwAsyncSignal& signal) const;

  KivBasCriticalSection lock_;
  KivBasEvent event_;
  KivFmwHandlerTable<KivFmwAsyncSignal, KivFmwSignalHandler> handlers_;
  KivBasVector<Queued> queued_;
  bool processing_ = false;
};
