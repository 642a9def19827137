#pragma once

#include "base/object/ref_ptr.h"
#include "base/sync/critical_section.h"
#include "base/sync/event.h"

struct KivUiListenerEntry : KivBasRefObject {
  void* listener = nullptr;
  KivBasRefPtr<KivBasRefObject> reference;  // Set when the entry keeps its listener alive.
  uint64_t serial = 0;                      // A walk goes on by this, since indexes shift under it.
  int32_t busy_count = 0;
  bool removed = false;
  KivBasEvent idle;  // Set when the last call on a removed listener has returned.
};

// What every KivUiListenerList shares, whatever its listeners are.
class KivUiListenerListBase {
 public:
  KivBasResult Init() { return lock_.Initialize(); }
  // Only while no walk runs.
  void Clear();

 protected:
  // Visits the listeners in the order in which they were added. The current one counts as busy.
  class Walk {
   public:
    explicit Walk(KivUiListenerListBase& list) : list_(list) {}
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() { LeaveCurrent(); }

    // Null at the end.
    void* Next();

   private:
    void LeaveCurrent();

    KivUiListenerListBase& list_;
    uint64_t serial_ = 0;
    KivUiListenerEntry* current_ = nullptr;
  };

  KivBasResult Add(void* listener, KivBasRefPtr<KivBasRefObject> reference);
  KivBasResult Remove(void* listener);

 private:
  KivBasRefPtr<KivUiListenerEntry> Find(void* listener) const;

  KivBasCriticalSection lock_;
  KivBasRefPtrVector<KivUiListenerEntry> entries_;
  uint64_t last_serial_ = 0;
};

// The listeners of one event source, which embeds the list. Any thread may add, remove and notify; no listener is
// called under the list's lock.
template <typename Listener>
class KivUiListenerList : public KivUiListenerListBase {
 public:
  // Both give FMW_E_ALREADY_REGISTERED for a listener that is in the list. The second keeps it alive.
  KivBasResult Add(Listener& listener) { return KivUiListenerListBase::Add(&listener, nullptr); }
  KivBasResult AddCounted(Listener& listener) { return KivUiListenerListBase::Add(&listener, KivBasShare(&listener)); }

  // Waits until no call runs on the listener, so it must not come from inside one. BAS_E_NOT_FOUND for a stranger.
  KivBasResult Remove(Listener& listener) { return KivUiListenerListBase::Remove(&listener); }

  template <typename Call>
  void ForEach(Call call) {
    for (Walk walk(*this); void* listener = walk.Next();) (void)call(*static_cast<Listener*>(listener));
  }

  // Asks until one listener answers with a success, and tells whether one did.
  template <typename Call>
  bool AnyAccepts(Call call) {
    for (Walk walk(*this); void* listener = walk.Next();) {
      if (Succeeded(call(*static_cast<Listener*>(listener)))) return true;
    }
    return false;
  }
};
