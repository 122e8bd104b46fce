// Crumpling presses.
//
// `PressBase` runs one force routine at a time: at its start it makes every
// body kinematic and free of constraints, then every frame writes each body's
// velocity as (centre - body) x `_pressingForceMultiplicator`.
//
// `LocalPress` moves each of its parts a fraction of the part's remaining
// travel toward the centre and calls back once, when the last part has
// stopped. A press without parts calls back at once and leaves no force
// routine running. A part's direction is toward the centre in the frame its
// local position lives in (its parent's); a part at the centre stays put.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/tween/Tween.h"

namespace towline {

class PressBase : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  bool IsSettingForce() const { return _setForceRoutine.IsRunning(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_selfRigidbodies", _selfRigidbodies);
    v.Field("_pressingForceMultiplicator", _pressingForceMultiplicator);
    v.Field("_center", _center);
  }

  std::vector<engine::Ref<engine::RigidBody>> _selfRigidbodies;
  float _pressingForceMultiplicator = 1.0f;
  engine::Ref<engine::Transform> _center;

 protected:
  void StartSetForce();
  void StopSetForce();

 private:
  engine::Routine SetForce();
  engine::RoutineHandle _setForceRoutine;
};

class LocalPressPart : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using Action = std::function<void()>;

  void Init(engine::Transform* target);
  void Move(float percent, Action onComplete);

  bool IsMove() const { return _isMove; }
  float RemainingLength() const { return _length; }
  const engine::Vector3& Direction() const { return _normalDirection; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_collider", _collider);
    v.Field("_moveDistance", _moveDistance);
    v.Field("_moveDuration", _moveDuration);
  }

  engine::Ref<engine::Collider> _collider;
  float _moveDistance = 1.0f;
  float _moveDuration = 2.0f;

 private:
  void SetColliderEnabled(bool enabled);

  bool _isMove = false;
  engine::Ref<engine::Transform> _target;
  float _length = 0.0f;
  engine::Tweener<engine::Vector3> _moveTweener;
  engine::Vector3 _normalDirection{0.0f};
};

class LocalPress : public PressBase {
 public:
  using PressBase::PressBase;
  using Action = std::function<void()>;

  void Awake() override;
  void Move(float part, Action onComplete);

  template <class V>
  void Visit(V& v) {
    PressBase::Visit(v);
    v.Field("_parts", _parts);
  }

  std::vector<engine::Ref<LocalPressPart>> _parts;

 private:
  bool AnyPartMoving() const;
};

}  // namespace towline
