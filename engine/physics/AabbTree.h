// A dynamic bounding-volume tree over fattened boxes, the broad phase of the
// physics world. Moving a proxy whose box still fits its fattened box costs
// nothing, so the few colliders that move every step stay cheap; queries and
// ray walks touch only the branches they overlap.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Aabb {
  Vector3 min{0.0f};
  Vector3 max{0.0f};

  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
           min.z <= o.max.z && o.min.z <= max.z;
  }
  bool Contains(const Aabb& o) const {
    return min.x <= o.min.x && min.y <= o.min.y && min.z <= o.min.z && o.max.x <= max.x &&
           o.max.y <= max.y && o.max.z <= max.z;
  }
  float Area() const {
    const Vector3 d = max - min;
    return 2.0f * (d.x * d.y + d.y * d.z + d.z * d.x);
  }
  static Aabb Union(const Aabb& a, const Aabb& b) {
    return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
  }
  // The distance at which a ray enters the box within [0, maxDistance], or
  // NaN (which compares false with every reach) when it misses. The ray is
  // given as origin times 1/direction and 1/direction (no infinite
  // component), so each slab costs a multiply and a subtraction; branch
  // free, as it runs for every node a ray walk meets.
  [[gnu::always_inline]] float RayEntry(const Vector3& originInv, const Vector3& inv,
                                        float maxDistance) const {
    const float x1 = min.x * inv.x - originInv.x;
    const float x2 = max.x * inv.x - originInv.x;
    const float y1 = min.y * inv.y - originInv.y;
    const float y2 = max.y * inv.y - originInv.y;
    const float z1 = min.z * inv.z - originInv.z;
    const float z2 = max.z * inv.z - originInv.z;
    const float lo =
        std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
    const float hi = std::min(std::min(std::max(x1, x2), std::max(y1, y2)),
                              std::min(std::max(z1, z2), maxDistance));
    return lo <= hi ? lo : std::numeric_limits<float>::quiet_NaN();
  }
};

class AabbTree {
 public:
  static constexpr int kNull = -1;

  // Inserts a box (fattened by `margin` on every side); returns the proxy id.
  int Insert(const Aabb& box, std::uint32_t payload, float margin);
  void Remove(int proxy);
  // Refits a proxy when `box` left its fattened box; true when it moved.
  // The new fattened box also reaches `ahead` further (where the proxy is
  // expected to go), so a steadily moving proxy is refitted seldom.
  bool Move(int proxy, const Aabb& box, float margin, const Vector3& ahead = Vector3(0.0f));
  const Aabb& FatBox(int proxy) const { return nodes_[static_cast<std::size_t>(proxy)].box; }
  std::uint32_t Payload(int proxy) const { return nodes_[static_cast<std::size_t>(proxy)].payload; }

  // Calls visit(payload) for each proxy whose fattened box overlaps `box`.
  template <class F>
  void Query(const Aabb& box, F&& visit) const {
    if (root_ == kNull) return;
    stack_.clear();
    stack_.push_back(root_);
    while (!stack_.empty()) {
      const Node& n = nodes_[static_cast<std::size_t>(stack_.back())];
      stack_.pop_back();
      if (!n.box.Overlaps(box)) continue;
      if (n.IsLeaf()) {
        visit(n.payload);
      } else {
        stack_.push_back(n.left);
        stack_.push_back(n.right);
      }
    }
  }
  // Calls visit(payload) for each proxy whose fattened box the ray enters
  // within `maxDistance`; the visitor returns the distance to search up to
  // from then on (the nearest hit so far, or the same `maxDistance`), and
  // so does the walk. Children are tested before they are stacked, the
  // nearer one walked first, so a nearest-hit search shrinks its reach early.
  template <class F>
  float RayQuery(const Vector3& origin, const Vector3& direction, float maxDistance,
                 F&& visit) const {
    if (root_ == kNull) return maxDistance;
    const Vector3 inv(SafeInverse(direction.x), SafeInverse(direction.y), SafeInverse(direction.z));
    const Vector3 originInv = origin * inv;
    const Node& root = nodes_[static_cast<std::size_t>(root_)];
    if (!(root.box.RayEntry(originInv, inv, maxDistance) <= maxDistance)) return maxDistance;
    // A walk holds at most one waiting sibling per level below the root.
    stack_.resize(static_cast<std::size_t>(root.height) + 2);
    int* const stack = stack_.data();
    std::size_t top = 0;
    stack[top++] = root_;
    while (top > 0) {
      const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
      if (n.IsLeaf()) {
        maxDistance = visit(n.payload);
        continue;
      }
      const float l =
          nodes_[static_cast<std::size_t>(n.left)].box.RayEntry(originInv, inv, maxDistance);
      const float r =
          nodes_[static_cast<std::size_t>(n.right)].box.RayEntry(originInv, inv, maxDistance);
      const bool hitL = l <= maxDistance;
      const bool hitR = r <= maxDistance;
      if (hitL && hitR) {
        stack[top++] = l <= r ? n.right : n.left;
        stack[top++] = l <= r ? n.left : n.right;
      } else if (hitL) {
        stack[top++] = n.left;
      } else if (hitR) {
        stack[top++] = n.right;
      }
    }
    return maxDistance;
  }

  int Height() const;

  // 1/x, with a huge finite value standing in for 1/0 so slab tests stay
  // free of 0 * infinity.
  static float SafeInverse(float x) {
    constexpr float kHuge = 1e30f;
    if (x == 0.0f) return std::signbit(x) ? -kHuge : kHuge;
    const float r = 1.0f / x;
    return r > kHuge ? kHuge : (r < -kHuge ? -kHuge : r);
  }
  std::size_t LeafCount() const { return leaves_; }

 private:
  struct Node {
    Aabb box;
    int parent = kNull;
    int left = kNull;
    int right = kNull;
    int height = 0;  // leaf 0; -1 when free
    std::uint32_t payload = 0;
    bool IsLeaf() const { return left == kNull; }
  };

  int Allocate();
  void Free(int node);
  void InsertLeaf(int leaf);
  void RemoveLeaf(int leaf);
  void Rotate(int node);
  void Replace(int parent, int child, int with);
  void Refit(int node);
  Node& N(int i) { return nodes_[static_cast<std::size_t>(i)]; }

  std::vector<Node> nodes_;
  int root_ = kNull;
  int freeList_ = kNull;
  std::size_t leaves_ = 0;
  mutable std::vector<int> stack_;
};

}  // namespace engine
