#include "base/sync/wait_set.h"

#include <algorithm>
#include <optional>

#include "base/sync/thread.h"

namespace {

constexpr size_t kMaxHandles = MAXIMUM_WAIT_OBJECTS;

// Which of `count` handles a wait's answer names, be it signalled or abandoned.
std::optional<size_t> PlaceOf(DWORD answer, size_t count) {
  if (answer < WAIT_OBJECT_0 + count) return answer - WAIT_OBJECT_0;
  if (answer >= WAIT_ABANDONED_0 && answer < WAIT_ABANDONED_0 + count) return answer - WAIT_ABANDONED_0;
  return std::nullopt;
}

KivBasResult ResultWithoutPlace(DWORD answer) {
  if (answer == WAIT_TIMEOUT) return BAS_W_TIMEOUT;
  if (answer == WAIT_IO_COMPLETION) return BAS_S_IO_COMPLETION;
  return KivBasLastError();
}

// A failure outweighs a signalled member, which outweighs having seen none.
KivBasResult Combine(KivBasResult own, KivBasResult deeper) {
  if (own == BAS_W_TIMEOUT) return deeper;
  return Failed(own) || deeper == BAS_W_TIMEOUT ? own : deeper;
}

}  // namespace

// One system call's share of a large wait. The first level runs on the caller's thread. A level with more handles than
// fit gives the rest to a deeper one, which runs on a thread of its own until its parent stops it.
class KivBasWaitSet::Level : public KivBasSyncThread {
 public:
  struct Request {
    KivBasWaitSet& set;
    uint32_t timeout_ms;
    bool collect;
  };

  Level(const Request& request, std::span<const HANDLE> handles, bool* signalled)
      : request_(request), handles_(handles), signalled_(signalled) {}

  // BAS_W_TIMEOUT whenever no member of this level or a deeper one was signalled.
  KivBasResult WaitForMembers() {
    const size_t room = stop_event().IsEmpty() ? kMaxHandles : kMaxHandles - 1;
    if (handles_.size() <= room) return WaitOnOwn(handles_.size(), nullptr);

    const size_t own = room - 1;
    Level deeper(request_, handles_.subspan(own), signalled_ + own);
    KIV_TRY(deeper.Start());
    const KivBasResult result = WaitOnOwn(own, &deeper);
    KIV_TRY(deeper.Stop());
    uint32_t deeper_result = 0;
    KIV_TRY(deeper.GetExitCode(deeper_result));
    return Combine(result, KivBasResult{deeper_result});
  }

 private:
  uint32_t Run() override { return ToUnsigned(WaitForMembers()); }

  // The members come first, because a wait names the lowest signalled place.
  KivBasResult WaitOnOwn(size_t own, const Level* deeper) {
    HANDLE places[kMaxHandles];
    HANDLE* end = std::copy_n(handles_.begin(), own, places);
    if (!stop_event().IsEmpty()) *end++ = stop_event().GetOrInvalid();
    if (deeper) *end++ = deeper->GetOrInvalid();

    KivBasResult result = BAS_W_TIMEOUT;
    uint32_t timeout_ms = request_.timeout_ms;
    for (size_t next = 0; next < own; timeout_ms = 0) {
      const std::span<const HANDLE> rest(places + next, end);
      const DWORD answer = request_.set.WaitForMultiple(rest, timeout_ms);
      const std::optional<size_t> place = PlaceOf(answer, rest.size());
      if (!place) return Combine(result, ResultWithoutPlace(answer));
      next += *place;
      if (next >= own) break;
      result = BAS_OK;
      if (!request_.collect) break;
      signalled_[next++] = true;
    }
    return result;
  }

  const Request& request_;
  std::span<const HANDLE> handles_;
  bool* signalled_;
};

KivBasResult KivBasWaitSet::Add(KivBasWaitHandle& object) {
  if (members_.Contains(&object)) return BAS_S_ALREADY_IN_SET;
  KIV_TRY(members_.PushBack(&object));
  return members_.Size() > kMaxHandles ? BAS_S_WAIT_SET_LARGE : BAS_OK;
}

KivBasResult KivBasWaitSet::Remove(KivBasWaitHandle& object) {
  const size_t index = members_.Find(&object);
  if (index == kKivBasNotFound) return BAS_S_NOT_IN_SET;
  members_.Erase(index);
  return BAS_OK;
}

KivBasResult KivBasWaitSet::WaitAny(uint32_t timeout_ms, KivBasWaitHandle** signalled) {
  if (members_.IsEmpty()) return BAS_W_WAIT_SET_EMPTY;
  if (members_.Size() > kMaxHandles) return BAS_E_TOO_MANY_WAIT_OBJECTS;

  HANDLE handles[kMaxHandles];
  ResolveMembers(handles);
  const DWORD answer = WaitForMultiple({handles, members_.Size()}, timeout_ms);
  const std::optional<size_t> place = PlaceOf(answer, members_.Size());
  if (!place) return ResultWithoutPlace(answer);
  if (signalled) *signalled = members_[*place];
  return answer >= WAIT_ABANDONED_0 ? BAS_S_ABANDONED : BAS_OK;
}

KivBasResult KivBasWaitSet::WaitAnyLarge(uint32_t timeout_ms, std::span<KivBasWaitHandle*> signalled, size_t& count) {
  count = 0;
  const KivBasResult result = WaitOnLevels(timeout_ms, /*collect=*/true);
  KIV_TRY(result);
  for (size_t i = 0; i < members_.Size() && count < signalled.size(); ++i) {
    if (signalled_[i]) signalled[count++] = members_[i];
  }
  return result;
}

KivBasResult KivBasWaitSet::WaitAnyLarge(uint32_t timeout_ms) { return WaitOnLevels(timeout_ms, /*collect=*/false); }

DWORD KivBasWaitSet::WaitForMultiple(std::span<const HANDLE> handles, uint32_t timeout_ms) {
  return WaitForMultipleObjectsEx(handles.size(), handles.data(), FALSE, timeout_ms, FALSE);
}

void KivBasWaitSet::ResolveMembers(HANDLE* handles) const {
  for (const KivBasWaitHandle* member : members_) *handles++ = member->Resolve().GetOrInvalid();
}

KivBasResult KivBasWaitSet::WaitOnLevels(uint32_t timeout_ms, bool collect) {
  if (members_.IsEmpty()) return BAS_W_WAIT_SET_EMPTY;
  KIV_TRY(handles_.Resize(members_.Size()));
  KIV_TRY(signalled_.Resize(members_.Size()));
  ResolveMembers(handles_.Data());
  std::fill(signalled_.begin(), signalled_.end(), false);

  const Level::Request request{*this, timeout_ms, collect};
  return Level(request, {handles_.Data(), handles_.Size()}, signalled_.Data()).WaitForMembers();
}
