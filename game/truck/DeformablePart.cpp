/*
 * Moves a car part between resting, pressed and loose by switching its deformation, body and
 * collider. Awake must run before activation, since it records the pose that the pinning loop
 * restores.
 */
#include "game/truck/DeformablePart.h"

namespace towline {

void DeformablePart::Awake() {
  // Parts set up without their references take them from their own object.
  if (!_rigidbody) _rigidbody = GetComponent<engine::RigidBody>();
  if (!_impactDeformable) _impactDeformable = GetComponent<ImpactDeformable>();
  if (!_collider) _collider = GetComponent<engine::Collider>();
  _startLocalPosition = transform().localPosition();
  _startLocalRotation = transform().localEulerAngles();
}

void DeformablePart::StopPinning() {
  StopRoutine(_fixPositionAndRotationRoutine);
  // Clears the handle too, so IsPinning reports false.
  _fixPositionAndRotationRoutine.Reset();
}

void DeformablePart::SetActive(bool isActive) {
  if (ImpactDeformable* deformable = _impactDeformable.Get()) deformable->SetEnabled(isActive);
  if (engine::RigidBody* body = _rigidbody.Get()) body->isKinematic = !isActive;
  // Stopped even on activation, or a second SetActive(true) would leave two loops running.
  StopPinning();
  if (isActive) _fixPositionAndRotationRoutine = StartRoutine(FixPositionAndRotation());
}

engine::Routine DeformablePart::FixPositionAndRotation() {
  while (true) {
    // The pose is local, so a pinned part still travels with its parent while its body is dynamic.
    transform().SetLocalPosition(_startLocalPosition);
    transform().SetLocalEulerAngles(_startLocalRotation);
    co_await engine::NextFrame();
  }
}

void DeformablePart::ThrowOut() {
  if (engine::RigidBody* body = _rigidbody.Get()) {
    body->constraints = engine::kConstraintsNone;
    body->isKinematic = false;
  }
  // A loop left running would pull the part back to its start pose on the next frame.
  StopPinning();
  if (engine::Collider* collider = _collider.Get()) collider->isTrigger = true;
}

// Unlike ThrowOut, leaves the kinematic flag and the collider as they were.
void DeformablePart::RemoveConstrains() {
  if (engine::RigidBody* body = _rigidbody.Get()) body->constraints = engine::kConstraintsNone;
  StopPinning();
}

void DeformablePart::DeactivateCollider() {
  if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(false);
}

}  // namespace towline
