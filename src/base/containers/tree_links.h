#pragma once

#include <cstddef>

enum KivBasTreeSide { kKivBasTreeLeft, kKivBasTreeRight };

struct KivBasTreeNode {
  KivBasTreeNode* parent = nullptr;
  KivBasTreeNode* child[2] = {};
  bool red = true;
};

// The shape of a red-black tree: all that does not depend on its keys. It links nodes and never owns or moves one, so
// the position of a node stays valid while others come and go. The position past the end is null.
class KivBasTreeLinks {
 public:
  KivBasTreeNode* Root() const { return root_; }
  size_t Count() const { return count_; }
  KivBasTreeNode* First() const;
  static KivBasTreeNode* Next(KivBasTreeNode* node);
  KivBasTreeNode* Prev(KivBasTreeNode* node) const;

  // The new node goes just before `successor` in the order.
  void LinkBefore(KivBasTreeNode* successor, KivBasTreeNode* node);
  void Unlink(KivBasTreeNode* node);
  // Empties the tree, handing over each node, without recursion.
  void Clear(void (*dispose)(KivBasTreeNode*));

 private:
  KivBasTreeNode*& LinkTo(KivBasTreeNode* node);
  void Replace(KivBasTreeNode* node, KivBasTreeNode* replacement);
  void RotateUp(KivBasTreeNode* node);
  void RepairAfterLink(KivBasTreeNode* node);
  void RepairAfterUnlink(KivBasTreeNode* parent, KivBasTreeSide short_side);

  KivBasTreeNode* root_ = nullptr;
  size_t count_ = 0;
};
