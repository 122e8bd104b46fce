// The lifting crane: lifts a takable object from where it stands onto a
// target point. A take waits until the caller's condition holds, reaches for
// the object (the ring beside the crane fills a third with each of the three
// movements), grips it, turns it to the target's orientation while the rope
// goes back to its rest length, carries it to the target point, sets it down
// and returns to its rest pose. Nothing in the game calls it yet.
//
// A new `Take` before the grip redirects the crane to the new object; one
// while an object is in the hand waits until the crane is back at rest.
// `StopTake` abandons a take before the grip and returns to rest.
//
// Mends:
//  - A take point that is unset, or the carried transform itself, is not
//    re-parented: the carried transform is turned on its own (parenting it
//    under itself would make a cycle in the scene graph).
//  - Each movement kills the previous one of its kind, so two `StopTake`s
//    run one return, which completes once.
//  - `StopTake` acts only while a take is under way (after the return it
//    would start a spurious one).
//  - `Take` before `Init`, or with an incomplete rig, does nothing, with one
//    error line.
//  - A takable that is destroyed before the crane reaches it sends the crane
//    back to rest instead of holding `IsTake`.
//
// Reports "crane" (phase: start, grip, down, rest).
#pragma once

#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "game/levels/CraneMoveModule.h"
#include "game/truck/BaseTakeCarProgress.h"
#include "game/truck/ICraneTakable.h"

namespace towline {

// The ring: three steps, one per movement toward the object.
class CraneProgress : public BaseTakeCarProgress {
 public:
  using BaseTakeCarProgress::BaseTakeCarProgress;

  void Init(bool isTrue);
  // The next third over `duration` seconds; the full ring hides and starts
  // over.
  void AddProgress(float duration);
  // Back to 0 in 0.5 s, then hidden.
  void Empty();
  int FillProgress() const { return fillProgress; }

  template <class V>
  void Visit(V& v) {
    BaseTakeCarProgress::Visit(v);
  }

 private:
  int fillProgress = 0;
};

class LiftingCrane : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using Action = std::function<void()>;
  using Test = std::function<bool()>;

  CraneBones craneBones;
  CraneMoveModule moveModule;
  engine::Ref<engine::Transform> targetPoint;
  float maxRotateObjectDuration = 1.0f;
  engine::Ref<CraneProgress> craneProgress;
  bool IsTake = false;

  void Init(Test isCanStartFill);
  void SetTargetPointPosition(const engine::Transform& point);
  void Take(ICraneTakable* target, bool isTrue, bool isFull, Action onStartTake,
            Action onStartEndTake, Action onCompleteEndTake, Action onComplete);
  void StopTake(ICraneTakable* target);

  // The object is in the hand (from the grip until the crane is at rest).
  bool IsEndTake() const { return _isEndTake; }
  engine::Transform* StartPoint() const { return _startPoint.Get(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("craneBones", craneBones);
    v.Field("moveModule", moveModule);
    v.Field("targetPoint", targetPoint);
    v.Field("maxRotateObjectDuration", maxRotateObjectDuration);
    v.Field("craneProgress", craneProgress);
  }

 private:
  // A takable held weakly when it is an engine object.
  struct Target {
    ICraneTakable* takable = nullptr;
    std::shared_ptr<engine::detail::Anchor> anchor;
    ICraneTakable* Get() const;
  };
  struct Callbacks {
    Action onStartTake, onStartEndTake, onCompleteEndTake, onComplete;
  };

  engine::Routine TakeRoutine(Target target, bool isTrue, Callbacks callbacks);
  void Grip(engine::Ref<engine::Transform> carried, engine::Ref<engine::Transform> takePoint,
            Callbacks callbacks);
  void RotateObject(engine::Ref<engine::Transform> carried,
                    engine::Ref<engine::Transform> takePoint);
  void TurnObject(const engine::Ref<engine::Transform>& carried,
                  const engine::Ref<engine::Transform>& takePoint);
  engine::Routine CarryRoutine(engine::Ref<engine::Transform> carried, Callbacks callbacks);
  void ResetPosition(Action onComplete);
  void Report(const char* phase) const;

  engine::Ref<engine::Transform> _startPointPivot;
  engine::Ref<engine::Transform> _startPoint;
  bool _isRotateObject = false;
  Test _isCanStartFill;
  engine::RoutineHandle _takeRoutine;
  engine::RoutineHandle _carryRoutine;
  bool _isEndTake = false;
  Target _lastTarget;
  bool _initialised = false;
  engine::TweenRef _rotateObjectTween;
};

}  // namespace towline
