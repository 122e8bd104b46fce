// A configurable joint record: its anchor, angular X limits and the body it
// connects to. The joint does not constrain any body; it gives its object a
// cosmetic swing about `axis` (local space), driven by the object's own
// acceleration along its forward axis and held within the angular X limits
// (degrees; the low limit bounds the negative side, the high the positive).
// The swing is applied as a change of local rotation, so it composes with
// whatever else turns the object.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class RigidBody;

struct SoftJointLimit {
  float limit = 0.0f;  // degrees
  float bounciness = 0.0f;
  float contactDistance = 0.0f;

  template <class V>
  void Visit(V& v) {
    v.Field("limit", limit);
    v.Field("bounciness", bounciness);
    v.Field("contactDistance", contactDistance);
  }
  bool operator==(const SoftJointLimit&) const = default;
};

class ConfigurableJoint final : public Behaviour {
 public:
  explicit ConfigurableJoint(GameObject& owner);
  ~ConfigurableJoint() override;

  Vector3 anchor{0.0f};
  Vector3 axis{1.0f, 0.0f, 0.0f};
  Ref<RigidBody> connectedBody;
  SoftJointLimit lowAngularXLimit;
  SoftJointLimit highAngularXLimit;
  // Swing response: degrees per (m/s^2) of forward acceleration, the spring
  // stiffness (1/s^2) and damping (1/s).
  float swingGain = 1.5f;
  float swingStiffness = 60.0f;
  float swingDamping = 8.0f;

  // The present cosmetic swing angle in degrees.
  float swingAngle() const { return angle_; }

  // One physics step of the swing (run by the physics-step hook).
  void StepSwing(float dt);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("anchor", anchor);
    v.Field("axis", axis);
    v.Field("connectedBody", connectedBody);
    v.Field("lowAngularXLimit", lowAngularXLimit);
    v.Field("highAngularXLimit", highAngularXLimit);
  }

  void OnEnable() override;

 private:
  int hook_ = 0;
  bool primed_ = false;
  Vector3 lastPosition_{0.0f};
  float lastSpeed_ = 0.0f;
  float angle_ = 0.0f;
  float rate_ = 0.0f;
};

}  // namespace engine
