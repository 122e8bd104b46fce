// Colliders: boxes and spheres in the local space of their object.
//
// A collider's layer is its object's layer. Its rigid body is the nearest one
// found walking up from its own object. Centre, size, radius and the trigger
// flag are plain fields: the physics world notices a change at its next step
// or query (see PhysicsWorld.h for when transforms are read).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;
class RigidBody;

enum class ColliderShape { Box, Sphere };

class Collider : public Behaviour {
 public:
  Collider(GameObject& owner, ColliderShape shape);
  ~Collider() override;

  Vector3 center{0.0f};
  bool isTrigger = false;

  ColliderShape shape() const { return shape_; }
  int layer() const { return gameObject().layer(); }
  // The nearest rigid body on this object or a parent (null when none).
  RigidBody* attachedRigidbody() const;
  // Axis-aligned world bounds, read from the transforms now.
  Bounds bounds() const;
  // The point of the world bounds nearest to `point` (itself when inside).
  Vector3 ClosestPointOnBounds(const Vector3& point) const;
  // Creation order among colliders (ray-hit ties and dispatch order).
  std::uint64_t creationIndex() const { return creationIndex_; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("isTrigger", isTrigger);
    v.Field("center", center);
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  ColliderShape shape_;
  PhysicsWorld& world_;
  std::uint32_t slot_ = 0;
  std::uint64_t creationIndex_ = 0;
};

class BoxCollider final : public Collider {
 public:
  explicit BoxCollider(GameObject& owner) : Collider(owner, ColliderShape::Box) {}

  Vector3 size{1.0f};

  template <class V>
  void Visit(V& v) {
    Collider::Visit(v);
    v.Field("size", size);
  }
};

class SphereCollider final : public Collider {
 public:
  explicit SphereCollider(GameObject& owner) : Collider(owner, ColliderShape::Sphere) {}

  float radius = 0.5f;

  template <class V>
  void Visit(V& v) {
    Collider::Visit(v);
    v.Field("radius", radius);
  }
};

}  // namespace engine
