#pragma once

#include <new>

#include "base/containers/memory.h"
#include "base/containers/tree_links.h"
#include "base/text/string.h"

// The usual key order. Strings are ordered by their stored bytes, and may be looked up by any text.
struct KivBasLess {
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    return a < b;
  }
};

template <typename Key, typename Value>
struct KivBasMapEntry {
  Key key{};
  Value value{};
};

// What sets and maps share: unique keys in the order of `Less`, for one thread at a time. A tree moves; copying can
// fail, so it is Assign. A failure leaves it as it was. An iterator stays valid until its own entry is erased.
template <typename Key, typename Entry, typename Less>
class KivBasTree {
  struct Node : KivBasTreeNode {
    Entry entry;
  };

 public:
  // False at the end, so that `if (auto found = map.Find(key))` reads well.
  template <typename Element>
  class Position {
   public:
    Position() = default;
    Position(const KivBasTreeLinks* links, KivBasTreeNode* node) : links_(links), node_(node) {}
    operator Position<const Entry>() const requires(!std::is_const_v<Element>) { return {links_, node_}; }

    Element& operator*() const { return static_cast<Node*>(node_)->entry; }
    Element* operator->() const { return &**this; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Position& other) const = default;
    Position& operator++() {
      node_ = KivBasTreeLinks::Next(node_);
      return *this;
    }
    Position& operator--() {
      node_ = links_->Prev(node_);
      return *this;
    }

   private:
    friend KivBasTree;

    const KivBasTreeLinks* links_ = nullptr;
    KivBasTreeNode* node_ = nullptr;
  };

  using ConstIterator = Position<const Entry>;
  using Iterator = std::conditional_t<std::is_same_v<Key, Entry>, ConstIterator, Position<Entry>>;

  constexpr KivBasTree() = default;
  KivBasTree(KivBasTree&& other) noexcept { Swap(other); }
  KivBasTree& operator=(KivBasTree&& other) noexcept {
    KivBasTree(std::move(other)).Swap(*this);
    return *this;
  }
  ~KivBasTree() { Clear(); }

  size_t Size() const { return links_.Count(); }
  bool IsEmpty() const { return Size() == 0; }
  Iterator begin() { return {&links_, links_.First()}; }
  Iterator end() { return {&links_, nullptr}; }
  ConstIterator begin() const { return {&links_, links_.First()}; }
  ConstIterator end() const { return {&links_, nullptr}; }

  // A probe is a key or anything that `Less` can compare with one.
  Iterator Find(const auto& probe) { return {&links_, FindNode(probe)}; }
  ConstIterator Find(const auto& probe) const { return {&links_, FindNode(probe)}; }
  bool Contains(const auto& probe) const { return FindNode(probe) != nullptr; }
  Iterator LowerBound(const auto& probe) { return {&links_, LowerBoundNode(probe)}; }
  ConstIterator LowerBound(const auto& probe) const { return {&links_, LowerBoundNode(probe)}; }
  std::pair<Iterator, Iterator> EqualRange(const auto& probe) {
    KivBasTreeNode* const first = LowerBoundNode(probe);
    return {{&links_, first}, {&links_, Holds(first, probe) ? KivBasTreeLinks::Next(first) : first}};
  }

  // Answers the position after the erased entry.
  Iterator EraseNode(ConstIterator position) {
    KivBasTreeNode* const next = KivBasTreeLinks::Next(position.node_);
    links_.Unlink(position.node_);
    Dispose(position.node_);
    return {&links_, next};
  }
  void EraseRange(ConstIterator first, ConstIterator last) {
    while (first != last) first = EraseNode(first);
  }
  // BAS_S_NOT_FOUND when there was nothing to erase.
  KivBasResult EraseKey(const auto& probe) {
    const Iterator found = Find(probe);
    if (!found) return BAS_S_NOT_FOUND;
    EraseNode(found);
    return BAS_OK;
  }
  void Clear() { links_.Clear(&Dispose); }
  void Swap(KivBasTree& other) { std::swap(links_, other.links_); }

  KivBasResult Assign(const KivBasTree& other) {
    KivBasTree copy;
    for (const Entry& source : other) {
      Entry entry{};
      if constexpr (std::is_same_v<Key, Entry>) {
        KIV_TRY(KivBasAssignValue(entry, source));
      } else {
        KIV_TRY(KivBasAssignValue(entry.key, source.key));
        KIV_TRY(KivBasAssignValue(entry.value, source.value));
      }
      KIV_TRY(copy.AddBefore(nullptr, std::move(entry), nullptr));
    }
    Swap(copy);
    return BAS_OK;
  }

 protected:
  KivBasResult Store(Entry&& entry, Iterator* position) {
    KivBasTreeNode* const bound = LowerBoundNode(KeyOf(entry));
    if (!Holds(bound, KeyOf(entry))) return AddBefore(bound, std::move(entry), position);
    static_cast<Node*>(bound)->entry = std::move(entry);
    if (position) *position = {&links_, bound};
    return BAS_S_ALREADY_PRESENT;
  }

 private:
  static const Key& KeyOf(const Entry& entry) {
    if constexpr (std::is_same_v<Key, Entry>) {
      return entry;
    } else {
      return entry.key;
    }
  }
  static const Key& KeyAt(const KivBasTreeNode* node) { return KeyOf(static_cast<const Node*>(node)->entry); }
  static bool Holds(const KivBasTreeNode* bound, const auto& probe) { return bound && !Less()(probe, KeyAt(bound)); }
  static void Dispose(KivBasTreeNode* node) {
    static_cast<Node*>(node)->~Node();
    KivBasFree(node);
  }

  KivBasTreeNode* LowerBoundNode(const auto& probe) const {
    KivBasTreeNode* bound = nullptr;
    for (KivBasTreeNode* node = links_.Root(); node;) {
      const bool before = Less()(KeyAt(node), probe);
      if (!before) bound = node;
      node = node->child[before ? kKivBasTreeRight : kKivBasTreeLeft];
    }
    return bound;
  }
  KivBasTreeNode* FindNode(const auto& probe) const {
    KivBasTreeNode* const bound = LowerBoundNode(probe);
    return Holds(bound, probe) ? bound : nullptr;
  }

  KivBasResult AddBefore(KivBasTreeNode* successor, Entry&& entry, Iterator* position) {
    void* const block = KivBasAllocate(1, sizeof(Node));
    if (!block) return BAS_E_OUTOFMEMORY;
    Node* const node = new (block) Node{{}, std::move(entry)};
    links_.LinkBefore(successor, node);
    if (position) *position = {&links_, node};
    return BAS_OK;
  }

  KivBasTreeLinks links_;
};

template <typename Key, typename Less = KivBasLess>
class KivBasSet : public KivBasTree<Key, Key, Less> {
 public:
  using typename KivBasSet::KivBasTree::Iterator;

  // An equal key is replaced, and the answer is then BAS_S_ALREADY_PRESENT.
  template <typename KeySource = Key>
  KivBasResult Insert(KeySource&& key, Iterator* position = nullptr) {
    Key entry{};
    KIV_TRY(KivBasAssignValue(entry, std::forward<KeySource>(key)));
    return this->Store(std::move(entry), position);
  }
};

// for (auto& [key, value] : map) walks the entries in key order. The keys must not be changed.
template <typename Key, typename Value, typename Less = KivBasLess>
class KivBasMap : public KivBasTree<Key, KivBasMapEntry<Key, Value>, Less> {
 public:
  using Entry = KivBasMapEntry<Key, Value>;
  using typename KivBasMap::KivBasTree::Iterator;

  // An entry with an equal key is replaced, and the answer is then BAS_S_ALREADY_PRESENT.
  template <typename KeySource = Key, typename ValueSource = Value>
  KivBasResult Insert(KeySource&& key, ValueSource&& value, Iterator* position = nullptr) {
    Entry entry;
    KIV_TRY(KivBasAssignValue(entry.key, std::forward<KeySource>(key)));
    KIV_TRY(KivBasAssignValue(entry.value, std::forward<ValueSource>(value)));
    return this->Store(std::move(entry), position);
  }

  // Adds the key with an empty value, or answers BAS_S_ALREADY_PRESENT and leaves its value alone.
  KivBasResult FindOrAdd(const auto& key, Iterator& position) {
    position = this->Find(key);
    return position ? BAS_S_ALREADY_PRESENT : Insert(key, Value{}, &position);
  }

  // Null when the key is absent.
  Value* FindValue(const auto& probe) {
    const auto found = this->Find(probe);
    return found ? &found->value : nullptr;
  }
  const Value* FindValue(const auto& probe) const {
    const auto found = this->Find(probe);
    return found ? &found->value : nullptr;
  }
};

template <typename T>
using KivBasPtrSet = KivBasSet<T*>;
using KivBasStringSet = KivBasSet<KivBasString>;
template <typename Value>
using KivBasStringMap = KivBasMap<KivBasString, Value>;
using KivBasTextMap = KivBasStringMap<KivBasString>;
using KivBasPropertyMap = KivBasStringMap<KivBasStringPairList>;

template <typename T>
class KivBasSharedPtr;
template <typename T>
using KivBasSharedMap = KivBasMap<uint32_t, KivBasSharedPtr<T>>;
template <typename T>
using KivBasSharedObjectMap = KivBasStringMap<KivBasSharedPtr<T>>;
