// A body part of a car look that dents and flies off when the car is
// pressed. While active it deforms and is dynamic, but pinned to the pose it
// had when created, every frame (one pinning routine at a time); thrown out
// it is a loose dynamic trigger body.
//
// `ImpactDeformable` is the deformation the part switches on and off; it
// dents nothing yet. A box collider stands for the part's mesh collider.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace towline {

class ImpactDeformable : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }
};

class DeformablePart : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void Awake() override;
  void SetActive(bool isActive);
  void ThrowOut();
  void RemoveConstrains();
  void DeactivateCollider();

  bool IsPinning() const { return _fixPositionAndRotationRoutine.IsRunning(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_rigidbody", _rigidbody);
    v.Field("_impactDeformable", _impactDeformable);
    v.Field("_collider", _collider);
  }

  engine::Ref<engine::RigidBody> _rigidbody;
  engine::Ref<ImpactDeformable> _impactDeformable;
  engine::Ref<engine::Collider> _collider;
  engine::Vector3 _startLocalPosition{0.0f};
  engine::Vector3 _startLocalRotation{0.0f};

 private:
  engine::Routine FixPositionAndRotation();
  void StopPinning();

  engine::RoutineHandle _fixPositionAndRotationRoutine;
};

}  // namespace towline
