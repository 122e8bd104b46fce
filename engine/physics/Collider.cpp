/*
 * Ties a collider's lifetime and enabled state to the physics world, which does the shape and
 * bounds work.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider::Collider(GameObject& owner, ColliderShape shape)
    : Behaviour(owner), shape_(shape), world_(owner.Ctx().Get<PhysicsWorld>()) {
  // Runs before the derived class's size or radius is initialised, so AddCollider must not read
  // them; it only marks the slot for a later read.
  world_.AddCollider(*this);
}

Collider::~Collider() { world_.RemoveCollider(*this); }

RigidBody* Collider::attachedRigidbody() const {
  return gameObject().GetComponentInParent<RigidBody>();
}

Bounds Collider::bounds() const { return world_.BoundsOf(*this); }

Vector3 Collider::ClosestPointOnBounds(const Vector3& point) const {
  return bounds().ClosestPoint(point);
}

void Collider::OnEnable() { world_.ColliderSwitchedOn(*this); }

void Collider::OnDisable() { world_.ColliderSwitchedOff(*this); }

}  // namespace engine
