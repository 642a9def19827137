#include "ui/lng/name_matcher.h"

#include <algorithm>

namespace {

constexpr uint64_t kLargestTable = uint64_t{1} << 30;

}  // namespace

KivBasResult KivUiNameMatcher::Reserve(uint64_t total_length) {
  const uint64_t node_count = total_length + 1;
  uint64_t slots = 1;
  while (slots < 2 * node_count) slots *= 2;
  if (slots > kLargestTable) return BAS_E_OUTOFMEMORY;
  KIV_TRY(nodes_.Reserve(static_cast<size_t>(node_count)));
  KIV_TRY(edges_.Resize(static_cast<size_t>(slots)));
  node_limit_ = static_cast<size_t>(node_count);
  nodes_.Clear();
  return nodes_.PushBack(Node{});
}

size_t KivUiNameMatcher::SlotOf(uint32_t node, wchar_t character) const {
  // A multiplicative hash of both: the table's size is a power of two.
  const uint32_t mixed = (node * 0x9E3779B1u) ^ (static_cast<uint32_t>(character) * 0x85EBCA77u);
  return mixed & (edges_.Size() - 1);
}

uint32_t KivUiNameMatcher::Child(uint32_t node, wchar_t character) const {
  for (size_t slot = SlotOf(node, character);; slot = (slot + 1) & (edges_.Size() - 1)) {
    const Edge& edge = edges_[slot];
    if (edge.from == kNoNode) return kNoNode;
    if (edge.from == node && edge.character == character) return edge.to;
  }
}

KivBasResult KivUiNameMatcher::Add(KivBasStringView name, uint32_t tag) {
  if (name.IsEmpty()) return BAS_OK;
  uint32_t node = kRoot;
  for (size_t at = name.Length(); at-- > 0;) {
    const wchar_t character = name[at];
    uint32_t child = Child(node, character);
    if (child == kNoNode) {
      // Reserve made room for every node and for twice as many edges, so the probe below always finds a free slot.
      if (nodes_.Size() >= node_limit_) return BAS_E_INVALIDARG;
      child = static_cast<uint32_t>(nodes_.Size());
      KIV_TRY(nodes_.PushBack(Node{nodes_[node].depth + 1, node, kRoot, kNone, 0, character}));
      size_t slot = SlotOf(node, character);
      while (edges_[slot].from != kNoNode) slot = (slot + 1) & (edges_.Size() - 1);
      edges_[slot] = Edge{node, child, character};
    }
    node = child;
  }
  if (nodes_[node].tag == kNone) nodes_[node].tag = tag;
  return BAS_OK;
}

uint32_t KivUiNameMatcher::Next(uint32_t node, wchar_t character) const {
  for (;;) {
    if (const uint32_t child = Child(node, character); child != kNoNode) return child;
    if (node == kRoot) return kRoot;
    node = nodes_[node].fail;
  }
}

KivBasResult KivUiNameMatcher::Finish() {
  // Nodes were made in the order of the names, each after its parent; taken by depth, each fail link points to a node
  // that is already done.
  uint32_t deepest = 0;
  for (const Node& node : nodes_) deepest = std::max(deepest, node.depth);
  KivBasVector<uint32_t> first_of_depth, by_depth;
  KIV_TRY(first_of_depth.Resize(deepest + 2));
  KIV_TRY(by_depth.Resize(nodes_.Size()));
  for (uint32_t& first : first_of_depth) first = 0;
  for (const Node& node : nodes_) ++first_of_depth[node.depth + 1];
  for (size_t depth = 1; depth < first_of_depth.Size(); ++depth) first_of_depth[depth] += first_of_depth[depth - 1];
  for (uint32_t index = 0; index < nodes_.Size(); ++index) by_depth[first_of_depth[nodes_[index].depth]++] = index;

  for (const uint32_t index : by_depth) {
    if (index == kRoot) continue;
    Node& node = nodes_[index];
    node.fail = node.parent == kRoot ? kRoot : Next(nodes_[node.parent].fail, node.character);
    // A name of the fail links begins where this one does and is shorter; it wins only for an earlier tag.
    const uint32_t inherited = nodes_[node.fail].first_word;
    const bool earlier = inherited != 0 && (node.tag == kNone || nodes_[inherited].tag < node.tag);
    node.first_word = earlier ? inherited : node.tag != kNone ? index : 0;
  }
  return BAS_OK;
}

KivBasResult KivUiNameMatcher::FindFirstAtEachStart(KivBasStringView text, KivBasVector<uint32_t>& lengths,
                                                    KivBasVector<uint32_t>& tags) const {
  KIV_TRY(lengths.Resize(text.Length()));
  KIV_TRY(tags.Resize(text.Length()));
  uint32_t state = kRoot;
  for (size_t at = text.Length(); at-- > 0;) {
    state = Next(state, text[at]);
    const uint32_t word = nodes_[state].first_word;
    lengths[at] = word == 0 ? kNone : nodes_[word].depth;
    tags[at] = word == 0 ? kNone : nodes_[word].tag;
  }
  return BAS_OK;
}
