/*
 * Keeps a body registered with the world for its lifetime and turns pushes and twists into stored
 * acceleration or an immediate velocity change.
 */
#include "engine/physics/RigidBody.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

RigidBody::RigidBody(GameObject& owner)
    : Component(owner), world_(owner.Ctx().Get<PhysicsWorld>()) {
  world_.AddBody(*this);
}

RigidBody::~RigidBody() { world_.RemoveBody(*this); }

void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
  if (isKinematic) {
    return;
  }
  // Zero or negative mass gives 0, so Force and Impulse add nothing; the other modes ignore mass.
  const float inverseMass = mass > 0.0f ? 1.0f / mass : 0.0f;
  switch (mode) {
    case ForceMode::Force:
      // The sum holds acceleration, not force: 10 on a mass of 2 adds 5.
      force_ += force * inverseMass;
      break;
    case ForceMode::Acceleration:
      force_ += force;
      break;
    case ForceMode::Impulse:
      velocity += force * inverseMass;
      break;
    case ForceMode::VelocityChange:
      velocity += force;
      break;
  }
}

void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (isKinematic) {
    return;
  }
  // Mass divides torque too, in place of a moment of inertia, so shape plays no part.
  const float inverseMass = mass > 0.0f ? 1.0f / mass : 0.0f;
  switch (mode) {
    case ForceMode::Force:
      torque_ += torque * inverseMass;
      break;
    case ForceMode::Acceleration:
      torque_ += torque;
      break;
    case ForceMode::Impulse:
      angularVelocity += torque * inverseMass;
      break;
    case ForceMode::VelocityChange:
      angularVelocity += torque;
      break;
  }
}

}  // namespace engine
