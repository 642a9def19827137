#include "base/containers/tree_links.h"

#include <utility>

namespace {

using Node = KivBasTreeNode;
using Side = KivBasTreeSide;
constexpr Side kLeft = kKivBasTreeLeft;
constexpr Side kRight = kKivBasTreeRight;

Side Opposite(Side side) { return side == kLeft ? kRight : kLeft; }
Side SideOf(const Node* node) { return node->parent && node->parent->child[kRight] == node ? kRight : kLeft; }
bool IsRed(const Node* node) { return node && node->red; }

Node* Outermost(Node* node, Side side) {
  while (node && node->child[side]) node = node->child[side];
  return node;
}

Node* Neighbour(Node* node, Side side) {
  if (node->child[side]) return Outermost(node->child[side], Opposite(side));
  while (node->parent && SideOf(node) == side) node = node->parent;
  return node->parent;
}

void SetChild(Node* parent, Side side, Node* child) {
  parent->child[side] = child;
  if (child) child->parent = parent;
}

}  // namespace

Node* KivBasTreeLinks::First() const { return Outermost(root_, kLeft); }
Node* KivBasTreeLinks::Next(Node* node) { return Neighbour(node, kRight); }
Node* KivBasTreeLinks::Prev(Node* node) const { return node ? Neighbour(node, kLeft) : Outermost(root_, kRight); }

void KivBasTreeLinks::LinkBefore(Node* successor, Node* node) {
  if (!root_) {
    root_ = node;
  } else if (successor && !successor->child[kLeft]) {
    SetChild(successor, kLeft, node);
  } else {
    SetChild(Prev(successor), kRight, node);
  }
  ++count_;
  RepairAfterLink(node);
}

void KivBasTreeLinks::Unlink(Node* node) {
  // A node with two children cannot leave its place, so its predecessor leaves and then takes that place.
  Node* const leaving = node->child[kLeft] && node->child[kRight] ? Prev(node) : node;
  Node* const orphan = leaving->child[leaving->child[kLeft] ? kLeft : kRight];
  const Side side = SideOf(leaving);
  Replace(leaving, orphan);
  if (orphan) {
    orphan->red = false;
  } else if (!leaving->red) {
    RepairAfterUnlink(leaving->parent, side);
  }

  if (leaving != node) {
    Replace(node, leaving);
    SetChild(leaving, kLeft, node->child[kLeft]);
    SetChild(leaving, kRight, node->child[kRight]);
    leaving->red = node->red;
  }
  --count_;
}

void KivBasTreeLinks::Clear(void (*dispose)(Node*)) {
  count_ = 0;
  for (Node* node = std::exchange(root_, nullptr); node;) {
    if (Node*& child = node->child[node->child[kLeft] ? kLeft : kRight]; child) {
      node = std::exchange(child, nullptr);
    } else {
      dispose(std::exchange(node, node->parent));
    }
  }
}

Node*& KivBasTreeLinks::LinkTo(Node* node) { return node->parent ? node->parent->child[SideOf(node)] : root_; }

void KivBasTreeLinks::Replace(Node* node, Node* replacement) {
  LinkTo(node) = replacement;
  if (replacement) replacement->parent = node->parent;
}

void KivBasTreeLinks::RotateUp(Node* node) {
  Node* const parent = node->parent;
  const Side side = SideOf(node);
  Replace(parent, node);
  SetChild(parent, side, node->child[Opposite(side)]);
  SetChild(node, Opposite(side), parent);
}

void KivBasTreeLinks::RepairAfterLink(Node* node) {
  while (IsRed(node->parent)) {
    Node* parent = node->parent;
    Node* const grandparent = parent->parent;
    Node* const uncle = grandparent->child[Opposite(SideOf(parent))];
    grandparent->red = true;
    if (IsRed(uncle)) {
      parent->red = uncle->red = false;
      node = grandparent;
      continue;
    }
    if (SideOf(node) != SideOf(parent)) {
      RotateUp(node);
      parent = node;
    }
    RotateUp(parent);
    parent->red = false;
    break;
  }
  root_->red = false;
}

// Every path down the short side of `parent` lacks one black node.
void KivBasTreeLinks::RepairAfterUnlink(Node* parent, Side short_side) {
  while (parent) {
    const Side far_side = Opposite(short_side);
    Node* sibling = parent->child[far_side];
    if (sibling->red) {
      RotateUp(sibling);
      std::swap(sibling->red, parent->red);
      sibling = parent->child[far_side];
    }

    if (!IsRed(sibling->child[kLeft]) && !IsRed(sibling->child[kRight])) {
      sibling->red = true;
      if (std::exchange(parent->red, false)) return;
      short_side = SideOf(parent);
      parent = parent->parent;
      continue;
    }

    if (!IsRed(sibling->child[far_side])) {
      sibling = sibling->child[short_side];
      RotateUp(sibling);
    }
    RotateUp(sibling);
    sibling->red = parent->red;
    parent->red = sibling->child[far_side]->red = false;
    return;
  }
}
