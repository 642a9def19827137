#pragma once

#include <cstdint>
#include <utility>

#include "base/result.h"

enum class KivBasViewAccess : uint32_t { kReadWrite, kReadOnly };

// The bytes that a stream has mapped to serve a view. They may start before the offset that was asked for.
struct KivBasMapping {
  uint8_t* base = nullptr;
  uint64_t start = 0;
  uint32_t length = 0;
  bool reaches_end = false;
};

// A range of a seekable stream in memory, owned by a KivBasStreamViewHolder. It must be released before its stream is
// destroyed, and a view of a memory stream is valid only until that stream's size changes.
class KivBasStreamView {
 public:
  // An asked size of 0 takes all that is mapped after the offset.
  KivBasStreamView(const KivBasMapping& mapping, uint64_t offset, uint32_t asked_size, KivBasViewAccess access);
  KivBasStreamView(const KivBasStreamView&) = delete;
  KivBasStreamView& operator=(const KivBasStreamView&) = delete;
  virtual ~KivBasStreamView() = default;

  virtual KivBasResult Flush() { return BAS_OK; }
  virtual KivBasResult Unmap() = 0;

  // Flushes unless read-only, unmaps, deletes and clears the pointer. After a failure the view is still there.
  static KivBasResult Release(KivBasStreamView*& view);

  uint8_t* data() const { return mapping_.base + (offset_ - mapping_.start); }
  uint64_t offset() const { return offset_; }
  uint32_t size() const { return size_; }
  const KivBasMapping& mapping() const { return mapping_; }
  bool IsReadOnly() const { return access_ == KivBasViewAccess::kReadOnly; }

 private:
  KivBasMapping mapping_;
  uint64_t offset_;
  uint32_t size_;
  KivBasViewAccess access_;
};

// Owns one view and releases it.
class KivBasStreamViewHolder {
 public:
  KivBasStreamViewHolder() = default;
  KivBasStreamViewHolder(KivBasStreamViewHolder&& other) noexcept : view_(std::exchange(other.view_, nullptr)) {}
  ~KivBasStreamViewHolder() { (void)Reset(); }

  KivBasResult Reset() { return KivBasStreamView::Release(view_); }

  // Takes a view straight from `new (std::nothrow)`: null gives BAS_E_OUTOFMEMORY. When the view held so far cannot be
  // released it stays, and the new one is released.
  KivBasResult Attach(KivBasStreamView* view);

  explicit operator bool() const { return view_ != nullptr; }
  KivBasStreamView* operator->() const { return view_; }

 private:
  KivBasStreamView* view_ = nullptr;
};
