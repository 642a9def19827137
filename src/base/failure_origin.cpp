#include "base/failure_origin.h"

#include <algorithm>
#include <array>

#include "base/native/windows.h"

namespace {

enum Word : size_t { kResult, kFileId, kLine, kDepth, kWords };

// Four words of each thread's own storage, so that noting a failure allocates nothing and takes no lock. The indexes
// are never given back: a failure may still be noted while the module's statics are being destroyed.
class OriginSlot {
 public:
  OriginSlot() {
    for (DWORD& index : indexes_) index = TlsAlloc();
  }

  bool IsUsable() const {
    return std::ranges::none_of(indexes_, [](DWORD index) { return index == TLS_OUT_OF_INDEXES; });
  }
  uintptr_t Get(Word word) const { return reinterpret_cast<uintptr_t>(TlsGetValue(indexes_[word])); }
  void Set(Word word, uintptr_t value) const { (void)TlsSetValue(indexes_[word], reinterpret_cast<void*>(value)); }

 private:
  std::array<DWORD, kWords> indexes_;
};

const OriginSlot& Slot() {
  static const OriginSlot slot;
  return slot;
}

// Keeps the thread's last error for the caller, since a failure is often noted before the error is read.
class LastErrorKept {
 public:
  LastErrorKept() : error_(GetLastError()) {}
  ~LastErrorKept() { SetLastError(error_); }
  LastErrorKept(const LastErrorKept&) = delete;
  LastErrorKept& operator=(const LastErrorKept&) = delete;

 private:
  DWORD error_;
};

}  // namespace

// Not inlined, so that its own frame tells how deep the caller's is: a caller that a failure is passed up to lies
// above the callee that noted it, or in the same frame where the callee was inlined into it.
[[gnu::noinline, gnu::regparm(3)]] void BasNoteFailure(KivBasResult result, const wchar_t* file_id, uint32_t line) {
  const OriginSlot& slot = Slot();
  if (!slot.IsUsable()) return;
  const LastErrorKept last_error;
  const auto depth = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const bool passed_up = slot.Get(kFileId) != 0 && slot.Get(kResult) == ToUnsigned(result) && slot.Get(kDepth) <= depth;
  if (!passed_up) {
    slot.Set(kResult, ToUnsigned(result));
    slot.Set(kFileId, reinterpret_cast<uintptr_t>(file_id));
    slot.Set(kLine, line);
  }
  slot.Set(kDepth, depth);
}

std::optional<KivBasFailureOrigin> BasTakeFailureOrigin(KivBasResult result) {
  const OriginSlot& slot = Slot();
  if (!slot.IsUsable()) return std::nullopt;
  const LastErrorKept last_error;
  const auto* file_id = reinterpret_cast<const wchar_t*>(slot.Get(kFileId));
  if (!file_id) return std::nullopt;
  slot.Set(kFileId, 0);
  if (slot.Get(kResult) != ToUnsigned(result)) return std::nullopt;
  return KivBasFailureOrigin{.file_id = file_id, .line = static_cast<uint32_t>(slot.Get(kLine))};
}

void BasForgetFailure() {
  const OriginSlot& slot = Slot();
  if (!slot.IsUsable()) return;
  const LastErrorKept last_error;
  slot.Set(kFileId, 0);
}
