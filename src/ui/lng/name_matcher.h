#pragma once

// Finds many names in a text in one pass: a trie of the names with the links of a matcher of many words, so that the
// work grows with the text and the names together, never with their product. The names are kept backwards and the
// text is read from its end, so that what the matcher knows at each place is every name that begins there. Built once
// by one thread, then read.

#include "base/containers/vector.h"
#include "base/text/string_view.h"

class KivUiNameMatcher {
 public:
  static constexpr uint32_t kNone = 0;

  // `total_length` is at least the sum of the lengths of the names to come. A name added again keeps its first tag; an
  // empty one is no name.
  KivBasResult Reserve(uint64_t total_length);
  KivBasResult Add(KivBasStringView name, uint32_t tag);
  // After the last Add.
  KivBasResult Finish();

  // Records, for each place in `text`, the name of the smallest tag among those that begin there: its length in
  // `lengths` and its tag in `tags`, both as long as the text and kNone where no name begins.
  KivBasResult FindFirstAtEachStart(KivBasStringView text, KivBasVector<uint32_t>& lengths,
                                    KivBasVector<uint32_t>& tags) const;

 private:
  struct Node {
    uint32_t depth = 0;
    uint32_t parent = 0;
    uint32_t fail = 0;
    uint32_t tag = kNone;
    uint32_t first_word = 0;  // the node of the smallest tag among this one and those of its fail links, or 0
    wchar_t character = 0;
  };
  struct Edge {
    uint32_t from = kNoNode;
    uint32_t to = 0;
    wchar_t character = 0;
  };
  static constexpr uint32_t kNoNode = 0xFFFFFFFF;
  static constexpr uint32_t kRoot = 0;

  uint32_t Child(uint32_t node, wchar_t character) const;
  size_t SlotOf(uint32_t node, wchar_t character) const;
  uint32_t Next(uint32_t node, wchar_t character) const;

  size_t node_limit_ = 0;
  KivBasVector<Node> nodes_;
  KivBasVector<Edge> edges_;  // open addressing, a power of two at least twice the nodes
};
