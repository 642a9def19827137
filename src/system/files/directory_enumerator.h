#pragma once

#include "base/containers/vector.h"
#include "base/enum_flags.h"
#include "base/native/handle.h"
#include "base/object/enumerator.h"
#include "base/object/owner_ptr.h"
#include "system/files/directory_entry.h"

// Which entries a listing delivers. Without kLinks every reparse point is skipped, and the dots need kDirectories too.
enum class KivBasEntryFilter : uint32_t {
  kParentDots = 0x01,
  kOwnDot = 0x02,
  kDirectories = 0x04,
  kFiles = 0x08,
  kLinks = 0x10,
  kChildren = kDirectories | kFiles | kLinks,
  kAll = 0xFF,
};
KIV_ENUM_FLAGS(KivBasEntryFilter);

// Lists one directory. It stands on an entry until it is moved; one thread uses it at a time.
class KivBasDirectoryEnumerator {
 public:
  // An empty pattern lists everything. When nothing matches the answer is BAS_S_NO_MORE_ITEMS, a success.
  KivBasResult Open(KivBasStringView directory, KivBasStringView pattern, KivBasEntryFilter filter);

  // The same for a directory that is open for synchronous listing. Its entries do not know their directory.
  KivBasResult Adopt(KivBasHandle directory, KivBasStringView pattern, KivBasEntryFilter filter);

  void Close();

  bool HasCurrent() const { return has_current_; }
  const KivBasDirectoryRecord& current() const { return current_; }
  HANDLE handle() const { return handle_.Get(); }

  // Copies the current entry without moving on; BAS_E_NO_MORE_ITEMS when there is none.
  KivBasResult Next(KivBasDirectoryEntry& entry) const;

  // Both give BAS_S_NO_MORE_ITEMS when they leave no current entry.
  KivBasResult MoveNext();
  KivBasResult Reset();

 private:
  KivBasResult First();
  KivBasResult ReadBatch();
  KivBasResult ReadRecord();
  bool CurrentPassesFilter() const;

  KivBasHandle handle_;
  KivBasString directory_;
  KivBasString pattern_;
  KivBasEntryFilter filter_ = KivBasEntryFilter::kAll;
  KivBasDirectoryRecord current_;
  KivBasByteVector batch_;
  size_t cursor_ = 0;  // Of the batch's next record; 0 when a new batch is due.
  bool has_current_ = false;
  bool at_first_ = false;
};

// A directory listing behind the framework's enumeration interface.
class KivBasDirWalker : public KivBasEnumerator<KivBasDirectoryEntry> {
 public:
  KivBasResult Next(KivBasDirectoryEntry& entry) override { return enumerator_.Next(entry); }
  KivBasResult MoveNext() override { return enumerator_.MoveNext(); }
  KivBasResult Reset() override { return enumerator_.Reset(); }

  KivBasDirectoryEnumerator& enumerator() { return enumerator_; }

 private:
  KivBasDirectoryEnumerator enumerator_;
};

// On failure the walker that the caller had stays.
KivBasResult KivBasOpenDirectoryEnumerator(KivBasStringView directory, KivBasStringView pattern,
                                           KivBasEntryFilter filter, KivBasOwnerPtr<KivBasDirWalker>& walker);

// Calls visit(const KivBasDirectoryEntry&) for every entry, up to the first failure that it or the listing gives.
template <typename Visit>
KivBasResult KivBasForEachDirectoryEntry(KivBasStringView directory, KivBasStringView pattern, KivBasEntryFilter filter,
                                         Visit visit) {
  KivBasDirectoryEnumerator enumerator;
  KIV_TRY(enumerator.Open(directory, pattern, filter));
  for (KivBasDirectoryEntry entry; enumerator.HasCurrent();) {
    KIV_TRY(enumerator.Next(entry));
    KIV_TRY(visit(entry));
    KIV_TRY(enumerator.MoveNext());
  }
  return BAS_OK;
}

struct KivBasDirectoryWalk {
  // Looks one path up in its parent's listing, which tells the name as it is on the disk. The last component may hold
  // wildcards. A root gives BAS_E_INVALIDARG.
  static KivBasResult Run(KivBasStringView path, KivBasDirectoryEntry& entry);
};
