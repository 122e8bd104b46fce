/*
 * Knocks an obstacle away with an impulse and retires it, picks its direction point, and opens a
 * barrier.
 */
#include "game/levels/Obstacle.h"

#include "engine/core/Context.h"
#include "engine/core/Transform.h"

namespace towline {

engine::Transform& Obstacle::DirectionPoint() const {
  engine::Transform* point = _directionPoint.Get();
  return point != nullptr ? *point : transform();
}

void Obstacle::Crash(const engine::Vector3& direction) {
  if (IsDestroyed()) {
    return;
  }
  _onCrashEvent.Invoke(Ctx());
  if (engine::RigidBody* body = _selfRigidbody.Get()) {
    // A kinematic body ignores forces, so this must come before the impulse.
    body->isKinematic = false;
    body->useGravity = true;
    body->AddForce(direction, engine::ForceMode::Impulse);
    // The spin grows with the push: an impulse of length 2 with the default 180 gives 360.
    body->AddTorque(direction * _rotateMultiplicator, engine::ForceMode::Impulse);
  } else {
    Ctx().log().Error("Obstacle " + gameObject().name() + " has no body to knock away");
  }
  gameObject().SetTag("Untagged");
  Ctx().Destroy(*this);
}

void Barrier::Open(bool enableMoneyLostText) {
  if (engine::Animator* animator = Anim.Get()) {
    animator->SetTrigger(OpenTriggerName);
  }
  if (enableMoneyLostText && _moneyLostText) {
    _moneyLostText->SetActive(true);
  }
}

}  // namespace towline
