// A dynamic bounding-volume tree over fattened boxes, the broad phase of the
// physics world. Moving a proxy whose box still fits its fattened box costs
// nothing, so the few colliders that move every step stay cheap; queries and
// ray walks touch only the branches they overlap.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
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
  // Whether a ray enters the box within [0, maxDistance], given as origin
  // times 1/direction and 1/direction (no infinite component), so each
  // slab costs a multiply and a subtraction. Branch free, as it runs for
  // every node a ray walk meets.
  bool RayHit(const Vector3& originInv, const Vector3& inv, float maxDistance) const {
    const Vector3 t1 = min * inv - originInv;
    const Vector3 t2 = max * inv - originInv;
    const Vector3 near = glm::min(t1, t2);
    const Vector3 far = glm::max(t1, t2);
    const float lo = std::max(std::max(near.x, near.y), std::max(near.z, 0.0f));
    const float hi = std::min(std::min(far.x, far.y), std::min(far.z, maxDistance));
    return lo <= hi;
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
  // so does the walk.
  template <class F>
  float RayQuery(const Vector3& origin, const Vector3& direction, float maxDistance,
                 F&& visit) const {
    if (root_ == kNull) return maxDistance;
    const Vector3 inv(SafeInverse(direction.x), SafeInverse(direction.y), SafeInverse(direction.z));
    const Vector3 originInv = origin * inv;
    stack_.clear();
    stack_.push_back(root_);
    while (!stack_.empty()) {
      const Node& n = nodes_[static_cast<std::size_t>(stack_.back())];
      stack_.pop_back();
      if (!n.box.RayHit(originInv, inv, maxDistance)) continue;
      if (n.IsLeaf()) {
        maxDistance = visit(n.payload);
      } else {
        stack_.push_back(n.left);
        stack_.push_back(n.right);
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
