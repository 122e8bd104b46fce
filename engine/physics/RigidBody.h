// Rigid bodies. A dynamic body is integrated by the physics world each
// physics step: gravity, forces and impulses, linear and angular damping, a
// cap on angular speed, frozen axes, and a ground plane at y = 0 that its
// solid colliders rest on. Bodies do not collide with each other: knocked-off
// objects only need to fly and land plausibly.
//
// A kinematic body moves only with its transform; a velocity written to it
// is kept but not integrated. Angular velocities are in radians per second,
// in world space. Torques act as if the inertia were the mass about every
// axis (an impulse torque t changes the angular velocity by t / mass).
#pragma once

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bit flags for frozen axes.
enum RigidbodyConstraints : std::uint32_t {
  kConstraintsNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class RigidBody final : public Component {
 public:
  explicit RigidBody(GameObject& owner);
  ~RigidBody() override;

  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  float maxAngularVelocity = 7.0f;
  bool useGravity = true;
  bool isKinematic = false;
  std::uint32_t constraints = kConstraintsNone;
  Vector3 velocity{0.0f};
  Vector3 angularVelocity{0.0f};

  Vector3 position() const { return transform().position(); }
  Quaternion rotation() const { return transform().rotation(); }
  void MovePosition(const Vector3& p) { transform().SetPosition(p); }
  void MoveRotation(const Quaternion& q) { transform().SetRotation(q); }

  // Forces and accelerations act over the next step; impulses and velocity
  // changes apply at once. Ignored by a kinematic body.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  // Whether the body lay on the ground plane after the last step.
  bool isGrounded() const { return grounded_; }

  template <class V>
  void Visit(V& v) {
    Component::Visit(v);
    v.Field("mass", mass);
    v.Field("drag", drag);
    v.Field("angularDrag", angularDrag);
    v.Field("maxAngularVelocity", maxAngularVelocity);
    v.Field("useGravity", useGravity);
    v.Field("isKinematic", isKinematic);
    v.Field("constraints", constraints);
    v.Field("velocity", velocity);
    v.Field("angularVelocity", angularVelocity);
  }

 private:
  friend class PhysicsWorld;
  PhysicsWorld& world_;
  std::uint32_t slot_ = 0;
  Vector3 force_{0.0f};   // accumulated acceleration for the next step
  Vector3 torque_{0.0f};  // accumulated angular acceleration
  bool grounded_ = false;
};

}  // namespace engine
