/*
 * Moves parts toward a centre while driving bodies to it. LocalPress::Awake gives each part its
 * direction and full travel; Move then starts the force routine and one tween per part, and each
 * finished tween calls the finish closure, which stops the force and calls back once no part is
 * moving. Awake has to run before Move, because until then a part's length and direction are zero.
 */
#include "game/truck/LocalPress.h"

#include <memory>
#include <utility>

#include "engine/tween/TweenShortcuts.h"

namespace towline {

void PressBase::StartSetForce() {
  if (_setForceRoutine.IsRunning()) return;
  _setForceRoutine = StartRoutine(SetForce());
}

void PressBase::StopSetForce() {
  StopRoutine(_setForceRoutine);
  _setForceRoutine.Reset();
}

engine::Routine PressBase::SetForce() {
  for (const auto& body : _selfRigidbodies) {
    if (!body) continue;
    body->isKinematic = true;
    body->constraints = engine::kConstraintsNone;
  }
  while (true) {
    // The centre is read again each frame, and the speed falls with the distance: at multiplier 1
    // a body 2 units away gets speed 2, and one 0.5 away gets 0.5.
    if (engine::Transform* center = _center.Get()) {
      for (const auto& body : _selfRigidbodies) {
        if (body)
          body->velocity = (center->position() - body->position()) * _pressingForceMultiplicator;
      }
    }
    co_await engine::NextFrame();
  }
}

void LocalPressPart::SetColliderEnabled(bool enabled) {
  if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(enabled);
}

void LocalPressPart::Init(engine::Transform* target) {
  _target = target;
  _length = _moveDistance;
  _normalDirection = engine::Vector3(0.0f);
  if (target != nullptr) {
    engine::Transform& self = transform();
    const engine::Vector3 centre = self.parent() != nullptr
                                       ? self.parent()->InverseTransformPoint(target->position())
                                       : target->position();
    const engine::Vector3 direction = centre - self.localPosition();
    // Below this distance the direction stays zero, which avoids normalizing a vector of almost no
    // length.
    if (engine::math::Magnitude(direction) > 0.00001f) {
      _normalDirection = engine::math::Normalize(direction);
    }
  }
  SetColliderEnabled(false);
}

void LocalPressPart::Move(float percent, Action onComplete) {
  SetColliderEnabled(true);
  _isMove = true;
  // The fraction is taken of what is left, not of the whole: with a travel of 1, two moves of 0.5
  // cover 0.5 and then 0.25.
  const float step = _length * percent;
  _length -= step;
  _moveTweener.Kill();
  _moveTweener = engine::DOLocalMove(transform(), _normalDirection * step, _moveDuration)
                     .SetRelative()
                     .SetEase(engine::Ease::Linear)
                     .OnComplete([self = engine::Ref<LocalPressPart>(this),
                                  onComplete = std::move(onComplete)] {
                       if (!self) return;
                       // Cleared before the callback, since finish asks AnyPartMoving and would
                       // otherwise still count this part.
                       self->_isMove = false;
                       self->SetColliderEnabled(false);
                       if (onComplete) onComplete();
                     });
}

void LocalPress::Awake() {
  for (const auto& part : _parts) {
    if (part) part->Init(_center.Get());
  }
}

bool LocalPress::AnyPartMoving() const {
  for (const auto& part : _parts) {
    if (part && part->IsMove()) return true;
  }
  return false;
}

void LocalPress::Move(float part, Action onComplete) {
  StartSetForce();
  // Held by shared_ptr because each part gets its own copy of finish, and all copies must see the
  // same flag.
  auto done = std::make_shared<bool>(false);
  auto finish = [self = engine::Ref<LocalPress>(this), done, onComplete = std::move(onComplete)] {
    if (!self || *done || self->AnyPartMoving()) return;
    *done = true;
    self->StopSetForce();
    if (onComplete) onComplete();
  };
  bool anyPart = false;
  for (const auto& p : _parts) {
    if (!p) continue;
    anyPart = true;
    p->Move(part, finish);
  }
  if (!anyPart) finish();
}

}  // namespace towline
