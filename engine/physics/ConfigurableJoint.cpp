/*
 * Swings an object about its joint axis as a damped spring pushed by the object's forward
 * acceleration. A physics-step hook calls StepSwing, which derives acceleration from successive
 * positions, so one step must record a position before any swing is computed.
 */
#include "engine/physics/ConfigurableJoint.h"

#include <algorithm>

#include "engine/core/Context.h"

namespace engine {

ConfigurableJoint::ConfigurableJoint(GameObject& owner) : Behaviour(owner) {
  // The hook reads the joint through a weak handle, so it never calls into
  // a freed joint; the destructor removes it.
  Ref<ConfigurableJoint> self(this);
  hook_ = owner.Ctx().AddHook(
      Phase::PhysicsSimulate,
      [self] {
        if (ConfigurableJoint* j = self.Get(); j != nullptr && j->isActiveAndEnabled()) {
          j->StepSwing(j->Ctx().time().fixedDeltaTime());
        }
      },
      10);
}

ConfigurableJoint::~ConfigurableJoint() { Ctx().RemoveHook(hook_); }

// Movement made while disabled would otherwise look like one huge burst of speed; the angle and
// its rate are kept.
void ConfigurableJoint::OnEnable() { primed_ = false; }

void ConfigurableJoint::StepSwing(float dt) {
  if (dt <= 0.0f) return;
  Transform& t = transform();
  const Vector3 p = t.position();
  // The parent's forward does not turn with the swing, as the object's own would.
  const Vector3 forward = t.parent() != nullptr ? t.parent()->forward() : t.forward();
  if (!primed_) {
    primed_ = true;
    lastPosition_ = p;
    lastSpeed_ = 0.0f;
    return;
  }
  const float speed = glm::dot(p - lastPosition_, forward) / dt;
  const float accel = (speed - lastSpeed_) / dt;
  lastPosition_ = p;
  lastSpeed_ = speed;

  // The sign of a limit is ignored, so 10 and -10 both give a low bound of -10, and the rest angle
  // 0 is in range.
  const float lo = std::min(0.0f, -std::fabs(lowAngularXLimit.limit));
  const float hi = std::max(0.0f, std::fabs(highAngularXLimit.limit));
  rate_ += (-swingStiffness * angle_ - swingDamping * rate_ - swingGain * accel) * dt;
  float next = angle_ + rate_ * dt;
  if (next < lo || next > hi) {
    const float bounce = next < lo ? lowAngularXLimit.bounciness : highAngularXLimit.bounciness;
    next = std::clamp(next, lo, hi);
    // A rate of 40 with bounciness 0.25 comes back as -10; bounciness 0 stops the swing at the
    // limit.
    rate_ = -rate_ * std::clamp(bounce, 0.0f, 1.0f);
  }
  const float delta = next - angle_;
  angle_ = next;
  if (delta != 0.0f) {
    t.SetLocalRotation(glm::normalize(t.localRotation() * math::AngleAxis(delta, axis)));
  }
}

}  // namespace engine
