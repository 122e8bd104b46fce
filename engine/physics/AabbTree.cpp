/*
 * Keeps a binary tree of boxes in one node array linked by index, where an inner node has two
 * children and a box that is the union of theirs. Adding or removing a proxy splices its leaf and
 * one inner node in or out. Refit then walks up to the root, mending boxes and heights and letting
 * Rotate tighten each level. Removed nodes go on a free list, so an id can name another proxy
 * after Remove.
 */
#include "engine/physics/AabbTree.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Aabb Fatten(const Aabb& box, float margin) {
  const Vector3 m(margin);
  return {box.min - m, box.max + m};
}
}  // namespace

int AabbTree::Allocate() {
  if (freeList_ == kNull) {
    nodes_.emplace_back();
    return static_cast<int>(nodes_.size() - 1);
  }
  const int id = freeList_;
  // In a free node, parent holds the next free id. The reset below also clears left, without which
  // a reused inner node would not read as a leaf.
  freeList_ = N(id).parent;
  N(id) = Node{};
  return id;
}

void AabbTree::Free(int node) {
  N(node).parent = freeList_;
  N(node).height = -1;
  freeList_ = node;
}

int AabbTree::Insert(const Aabb& box, std::uint32_t payload, float margin) {
  const int leaf = Allocate();
  N(leaf).box = Fatten(box, margin);
  N(leaf).payload = payload;
  InsertLeaf(leaf);
  ++leaves_;
  return leaf;
}

void AabbTree::Remove(int proxy) {
  RemoveLeaf(proxy);
  Free(proxy);
  --leaves_;
}

// The leaf keeps its node, and so its proxy id and payload; only the inner node above it is freed
// and allocated anew.
bool AabbTree::Move(int proxy, const Aabb& box, float margin, const Vector3& ahead) {
  if (N(proxy).box.Contains(box)) {
    return false;
  }
  RemoveLeaf(proxy);
  Aabb fat = Fatten(box, margin);
  // Only the side being moved toward grows: an ahead of (2, 0, -1) lowers min.z by 1 and raises
  // max.x by 2.
  fat.min += glm::min(ahead, Vector3(0.0f));
  fat.max += glm::max(ahead, Vector3(0.0f));
  N(proxy).box = fat;
  InsertLeaf(proxy);
  return true;
}

void AabbTree::InsertLeaf(int leaf) {
  if (root_ == kNull) {
    root_ = leaf;
    N(leaf).parent = kNull;
    return;
  }
  // Descend toward the sibling that grows the surface area least.
  const Aabb box = N(leaf).box;
  int index = root_;
  while (!N(index).IsLeaf()) {
    const Node& n = N(index);
    const float area = n.box.Area();
    const float combined = Aabb::Union(n.box, box).Area();
    const float cost = 2.0f * combined;
    // Any node passed on the way down grows too, and that growth is charged to both children. If
    // this box has area 10 and the union 12, stopping here costs 24 and inherit is 4; a leaf child
    // whose union has area 8 then costs 12, so the descent goes on.
    const float inherit = 2.0f * (combined - area);
    auto childCost = [&](int child) {
      const Node& c = N(child);
      const float grown = Aabb::Union(box, c.box).Area();
      return c.IsLeaf() ? grown + inherit : grown - c.box.Area() + inherit;
    };
    const float costLeft = childCost(n.left);
    const float costRight = childCost(n.right);
    if (cost < costLeft && cost < costRight) break;
    index = costLeft < costRight ? n.left : n.right;
  }
  const int sibling = index;
  const int oldParent = N(sibling).parent;
  // Allocate can grow nodes_ and move every node, so only ids and copies are carried across this
  // call, no Node references.
  const int parent = Allocate();
  N(parent).parent = oldParent;
  N(parent).box = Aabb::Union(box, N(sibling).box);
  N(parent).height = N(sibling).height + 1;
  N(parent).left = sibling;
  N(parent).right = leaf;
  N(sibling).parent = parent;
  N(leaf).parent = parent;
  if (oldParent == kNull) {
    root_ = parent;
  } else if (N(oldParent).left == sibling) {
    N(oldParent).left = parent;
  } else {
    N(oldParent).right = parent;
  }
  Refit(N(leaf).parent);
}

void AabbTree::RemoveLeaf(int leaf) {
  if (leaf == root_) {
    root_ = kNull;
    return;
  }
  const int parent = N(leaf).parent;
  // Read before Free(parent), which overwrites that node's parent with the free-list link.
  const int grand = N(parent).parent;
  const int sibling = N(parent).left == leaf ? N(parent).right : N(parent).left;
  if (grand == kNull) {
    root_ = sibling;
    N(sibling).parent = kNull;
    Free(parent);
    return;
  }
  if (N(grand).left == parent) {
    N(grand).left = sibling;
  } else {
    N(grand).right = sibling;
  }
  N(sibling).parent = grand;
  Free(parent);
  Refit(grand);
}

void AabbTree::Refit(int index) {
  while (index != kNull) {
    Node& n = N(index);
    n.box = Aabb::Union(N(n.left).box, N(n.right).box);
    // Rotating leaves the set of leaves under this node unchanged, so its box stays right, but it
    // can change the children's heights; the height is therefore computed afterwards.
    Rotate(index);
    n.height = 1 + std::max(N(n.left).height, N(n.right).height);
    index = n.parent;
  }
}

void AabbTree::Replace(int parent, int child, int with) {
  Node& p = N(parent);
  (p.left == child ? p.left : p.right) = with;
  N(with).parent = parent;
}

// Swaps a child of `a` with a grandchild under its other child when that
// shrinks the other child's box: rotations chosen by surface area rather
// than by height keep the boxes of a tree that leaves enter and leave in
// any order tight, so queries open few branches.
void AabbTree::Rotate(int a) {
  const int b = N(a).left;
  const int c = N(a).right;
  int from = kNull;   // the child of `a` that moves down
  int under = kNull;  // the other child, whose child moves up
  int up = kNull;
  float best = 0.0f;
  const auto consider = [&](int low, int side) {
    const Node& s = N(side);
    if (s.IsLeaf()) return;
    const float area = s.box.Area();
    const Aabb& lowBox = N(low).box;
    // The box `side` would have if `low` took the place of its left child, less its present area.
    // Since best starts at zero, only a swap that shrinks the box is taken.
    const float swapLeft = Aabb::Union(lowBox, N(s.right).box).Area() - area;
    const float swapRight = Aabb::Union(N(s.left).box, lowBox).Area() - area;
    if (swapLeft < best) {
      best = swapLeft;
      from = low;
      under = side;
      up = s.left;
    }
    if (swapRight < best) {
      best = swapRight;
      from = low;
      under = side;
      up = s.right;
    }
  };
  consider(b, c);
  consider(c, b);
  if (from == kNull) return;
  Replace(a, from, up);
  Replace(under, up, from);
  Node& s = N(under);
  s.box = Aabb::Union(N(s.left).box, N(s.right).box);
  s.height = 1 + std::max(N(s.left).height, N(s.right).height);
}

// Zero stands for both an empty tree and a single leaf.
int AabbTree::Height() const { return root_ == kNull ? 0 : nodes_[root_].height; }

}  // namespace engine
