/*
 * Loads a compound file's directory into memory and feeds what a signature covers to a digest.
 * Open must succeed first: it fills entries_ and finds the root and the signature stream.
 * DigestContent then takes the entries one by one from DigestOrder, which walks the directory
 * tree, and chooses by type what goes into the digest.
 */
#include "formats/trust/msi/package.h"

#include <algorithm>
#include <iterator>

#include "formats/trust/msi/results.h"

namespace {

using Entries = KivBasVector<KivFmwCompoundDirEntry>;

constexpr uint32_t kNone = KivFmwCompoundDirEntry::kNone;
// The octal escape ends after three digits; a hexadecimal one would take the D that follows as a
// further digit.
constexpr wchar_t kSignatureName[] = L"\005DigitalSignature";

// With its NUL, so that a name sorts before every longer one that starts with it.
KivBasByteView NameBytes(const KivFmwCompoundDirEntry& entry) {
  const size_t length = std::find(std::begin(entry.name), std::end(entry.name) - 1, L'\0') - entry.name;
  return {entry.name, (length + 1) * sizeof(wchar_t)};
}

bool SortsBefore(const KivFmwCompoundDirEntry& a, const KivFmwCompoundDirEntry& b) {
  const KivBasByteView first = NameBytes(a);
  const KivBasByteView second = NameBytes(b);
  return std::lexicographical_compare(first.begin(), first.end(), second.begin(), second.end());
}

// Hands out the entries in the order in which they are digested: a storage's members by name, and then the storage. It
// keeps a stack of its own, since the file decides how deep the trees go.
class DigestOrder {
 public:
  explicit DigestOrder(const Entries& entries) : entries_(entries) {}

  KivBasResult Start(uint32_t root) {
    KIV_TRY(states_.Resize(entries_.Size()));
    std::fill(states_.begin(), states_.end(), State::kUnseen);
    // The root stays at the bottom of the stack and so comes out last. It is expanded here because
    // Next expands entries of type kStorage, and the root's type is kRoot.
    KIV_TRY(Push(root));
    return Expand(entries_[root]);
  }

  // Null after the root.
  KivBasResult Next(const KivFmwCompoundDirEntry*& entry) {
    entry = nullptr;
    if (pending_.IsEmpty()) return BAS_OK;
    while (Top().type == KivFmwCompoundObject::kStorage && states_[Top().number] != State::kExpanded) {
      // If the root holds stream A and storage B, and B holds C, the stack starts as root, B, A. A
      // comes out, B is expanded to give root, B, C, and then C, B and the root follow.
      KIV_TRY(Expand(Top()));
    }
    entry = &Top();
    pending_.PopBack();
    return BAS_OK;
  }

 private:
  enum class State : uint8_t { kUnseen, kSeen, kExpanded };

  const KivFmwCompoundDirEntry& Top() const { return entries_[pending_.Back()]; }

  KivBasResult Push(uint32_t number) {
    if (number == kNone) return BAS_OK;
    // A number met twice means a loop or a shared member. Refusing it bounds the walk, since no
    // entry is stacked more than once.
    if (number >= entries_.Size() || states_[number] != State::kUnseen) return BAS_E_INVALID_DATA;
    states_[number] = State::kSeen;
    return pending_.PushBack(number);
  }

  KivBasResult Expand(const KivFmwCompoundDirEntry& storage) {
    if (storage.child != kNone && storage.child >= entries_.Size()) return FMW_E_NO_SUCH_ENTRY;
    states_[storage.number] = State::kExpanded;
    const size_t first = pending_.Size();
    KIV_TRY(Push(storage.child));
    // The loop also visits what it pushes, so it gathers the whole sibling tree without recursion.
    // It goes by index because a push may move the storage of pending_; member refers to entries_,
    // which stays put.
    for (size_t index = first; index < pending_.Size(); ++index) {
      const KivFmwCompoundDirEntry& member = entries_[pending_[index]];
      KIV_TRY(Push(member.left_sibling));
      KIV_TRY(Push(member.right_sibling));
    }
    // Sorted backwards, since the stack is emptied from its end and the smallest name must lie on
    // top.
    std::sort(pending_.begin() + first, pending_.end(),
              [this](uint32_t a, uint32_t b) { return SortsBefore(entries_[b], entries_[a]); });
    return BAS_OK;
  }

  const Entries& entries_;
  KivBasVector<State> states_;
  KivBasUInt32Vector pending_;
};

}  // namespace

KivBasResult KivFmwMsiPackage::Open() {
  entries_.Clear();
  root_ = signature_ = kNone;
  KIV_TRY(file_.Open());

  KivFmwCompoundDirEntry entry{};
  for (KivBasResult result = file_.FirstDirectoryEntry(entry); result != FMW_W_SCAN_FINISHED;
       result = file_.NextDirectoryEntry(entry)) {
    KIV_TRY(result);
    KIV_TRY(AddEntry(entry));
    if (root_ == entry.number && root_ != 0) break;
  }
  return root_ != kNone ? BAS_OK : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwMsiPackage::DigestContent(KivFmwDigest& digest) {
  DigestOrder order(entries_);
  KIV_TRY(order.Start(root_));
  // Streams that share their sectors could otherwise keep us reading the file once for each entry.
  uint64_t total_size = 0;
  for (;;) {
    const KivFmwCompoundDirEntry* entry = nullptr;
    KIV_TRY(order.Next(entry));
    if (!entry) return BAS_OK;
    if (entry->type == KivFmwCompoundObject::kStorage || entry->number == root_) {
      KIV_TRY(digest.Update(entry->class_id));
    } else if (entry->type == KivFmwCompoundObject::kStream && entry->size != 0 && entry->number != signature_) {
      total_size += entry->size;
      // In a file of 10,000 bytes, three streams of 4,000 stop here at the third, before it is
      // read.
      if (total_size > file_.file_size()) return FMW_W_MALFORMED_COMPOUND_FILE;
      KIV_TRY(file_.HashStream(*entry, digest));
    }
  }
}

KivBasResult KivFmwMsiPackage::AddEntry(const KivFmwCompoundDirEntry& entry) {
  if (entry.type == KivFmwCompoundObject::kRoot) {
    if (root_ != kNone) return BAS_E_INVALID_DATA;
    root_ = entry.number;
  } else if (entry.type == KivFmwCompoundObject::kStream && NameBytes(entry) == KivBasBytesOfValue(kSignatureName)) {
    signature_ = entry.number;
  }
  // Entries of all types are kept, in the order read, because an entry's number serves as its
  // index here.
  return entries_.PushBack(entry);
}
