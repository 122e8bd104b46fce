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

bool AabbTree::Move(int proxy, const Aabb& box, float margin, const Vector3& ahead) {
  if (N(proxy).box.Contains(box)) {
    return false;
  }
  RemoveLeaf(proxy);
  Aabb fat = Fatten(box, margin);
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
    index = Balance(index);
    Node& n = N(index);
    n.height = 1 + std::max(N(n.left).height, N(n.right).height);
    n.box = Aabb::Union(N(n.left).box, N(n.right).box);
    index = n.parent;
  }
}

// One rotation when the children's heights differ by more than one; returns
// the node now standing at this place.
int AabbTree::Balance(int a) {
  if (N(a).IsLeaf() || N(a).height < 2) return a;
  const int b = N(a).left;
  const int c = N(a).right;
  const int balance = N(c).height - N(b).height;
  if (balance > 1 || balance < -1) {
    const bool rightHeavy = balance > 1;
    const int up = rightHeavy ? c : b;     // the child that rises
    const int other = rightHeavy ? b : c;  // the child that stays
    const int f = N(up).left;
    const int g = N(up).right;
    N(up).left = a;
    N(up).parent = N(a).parent;
    N(a).parent = up;
    if (N(up).parent == kNull) {
      root_ = up;
    } else if (N(N(up).parent).left == a) {
      N(N(up).parent).left = up;
    } else {
      N(N(up).parent).right = up;
    }
    // The taller grandchild stays under `up`; the shorter moves to `a`.
    const bool fTaller = N(f).height > N(g).height;
    const int keep = fTaller ? f : g;
    const int move = fTaller ? g : f;
    N(up).right = keep;
    if (rightHeavy) {
      N(a).right = move;
      N(a).left = other;
    } else {
      N(a).left = move;
      N(a).right = other;
    }
    N(move).parent = a;
    N(a).box = Aabb::Union(N(N(a).left).box, N(N(a).right).box);
    N(a).height = 1 + std::max(N(N(a).left).height, N(N(a).right).height);
    N(up).box = Aabb::Union(N(a).box, N(keep).box);
    N(up).height = 1 + std::max(N(a).height, N(keep).height);
    return up;
  }
  return a;
}

int AabbTree::Height() const { return root_ == kNull ? 0 : nodes_[root_].height; }

}  // namespace engine
