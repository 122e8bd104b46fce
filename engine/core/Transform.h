// The transform of a scene object: local pose, ordered children, and the world
// pose derived through the parents. The world pose is cached: a change of
// the local pose or of the parent marks the transform and everything under
// it dirty (a dirty transform's children are always dirty too), and the next
// read recomputes it from the parent's, with the same arithmetic as an
// uncached walk. A destroyed transform, which has left its parent's child
// list but still reads its pose through it until the free, reads uncached.
//
// A transform may have one watcher, told each time its world pose goes from
// read to stale (its own change, a parent's, a new parent). Since a stale
// transform's children are stale too, a watcher that reads the pose after
// each call hears of every later change, and pays nothing for a transform
// that does not move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { World, Self };

class TransformWatcher {
 public:
  // `key` is the one given with the watcher.
  virtual void OnTransformMoved(std::uint32_t key) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform final : public Component {
 public:
  using Component::Component;

  // Transforms live in their context's pool (see BlockPool.h).
  static void* operator new(std::size_t size, BlockPool& pool) {
    return PooledAllocate(pool, size);
  }
  static void operator delete(void* object, BlockPool&) { PooledFree(object); }
  static void operator delete(void* object) { PooledFree(object); }

  Transform* parent() const { return parent_; }
  // Reparents; `worldPositionStays` keeps the world pose (default), otherwise
  // the local pose is kept. A null parent moves the object to the root.
  // Parenting under one's own descendant is refused.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();

  // Live children in order (destroyed ones have already left the list).
  const std::vector<Transform*>& Children() const {
    if (childHoles_ > 0) CompactChildren();
    return children_;
  }
  int childCount() const { return static_cast<int>(Children().size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // A direct child by name, or a path "a/b/c" of names.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;

  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
  }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    MarkDirty();
  }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
  }
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& degrees);

  Vector3 position() const { return World().position; }
  void SetPosition(const Vector3& p);
  Quaternion rotation() const { return World().rotation; }
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);
  Vector3 lossyScale() const { return World().scale; }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;
  void SetForward(const Vector3& direction);

  // World reads return values, so a read taken before a change keeps its value.
  Matrix4 localToWorldMatrix() const { return World().matrix; }
  Matrix4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void LookAt(const Vector3& worldPoint, const Vector3& worldUp = math::Up());
  void LookAt(const Transform& target, const Vector3& worldUp = math::Up());

  // Null stops the calls.
  void SetWatcher(TransformWatcher* watcher, std::uint32_t key) {
    watcher_ = watcher;
    watchKey_ = key;
  }
  TransformWatcher* watcher() const { return watcher_; }
  std::uint32_t watchKey() const { return watchKey_; }

 private:
  friend class Context;
  friend class GameObject;
  struct WorldPose {
    Matrix4 matrix{1.0f};
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
  };

  const WorldPose& World() const {
    if (dirty_ || uncached_) Refresh();
    return world_;
  }
  void Refresh() const;
  void MarkDirty();
  void AddChild(Transform& child);
  void DetachFromParentList();
  void CompactChildren() const;
  void ClearChildren();
  void OnDestroyMarked() { uncached_ = true; }

  Transform* parent_ = nullptr;
  // Children in order; one that leaves leaves a hole (null) that the next
  // read of the list closes, so removals cost amortised constant time.
  mutable std::vector<Transform*> children_;
  mutable std::size_t childHoles_ = 0;
  std::ptrdiff_t siblingSlot_ = -1;  // place in the parent's list; -1 when not in one
  // The flags sit with the hierarchy links, which destruction reads too.
  mutable bool dirty_ = true;
  mutable bool inverseDirty_ = true;
  bool uncached_ = false;
  Vector3 localPosition_{0.0f};
  Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale_{1.0f};
  mutable WorldPose world_;
  mutable Matrix4 inverse_{1.0f};
  TransformWatcher* watcher_ = nullptr;
  std::uint32_t watchKey_ = 0;
};

inline Transform& Component::transform() const { return gameObject_->transform(); }

}  // namespace engine
