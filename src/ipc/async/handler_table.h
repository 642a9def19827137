#pragma once

#include "base/containers/vector.h"

// Which handlers watch which objects, in the order of their registration. Handlers may come and go while a pass calls
// them: one that was removed is not called again, and one that was added waits for the next pass. It has no lock.
template <typename Object, typename Handler>
class KivFmwHandlerTable {
 public:
  KivBasResult Add(Object& object, Handler& handler) { return entries_.PushBack(Entry{&object, &handler}); }

  void Remove(Object& object, Handler& handler) {
    const size_t index = entries_.Find(Entry{&object, &handler});
    if (index == kKivBasNotFound) return;
    if (pass_size_ == 0) {
      entries_.Erase(index);
    } else {
      entries_[index] = {};
    }
  }

  bool IsWatched(const Object& object) const {
    for (const Entry& entry : entries_) {
      if (entry.object == &object) return true;
    }
    return false;
  }

  void BeginPass() { pass_size_ = entries_.Size(); }

  // The object is only compared, so it may be one that an earlier handler of the pass has destroyed.
  template <typename Call>
  void ForEachHandler(const Object* object, Call call) {
    for (size_t i = 0; i < pass_size_; ++i) {
      if (entries_[i].object == object) call(*entries_[i].handler);
    }
  }

  void EndPass() {
    pass_size_ = 0;
    entries_.EraseIf([](const Entry& entry) { return entry.object == nullptr; });
  }

 private:
  struct Entry {
    bool operator==(const Entry&) const = default;

    Object* object = nullptr;
    Handler* handler = nullptr;
  };

  KivBasVector<Entry> entries_;
  size_t pass_size_ = 0;
};
