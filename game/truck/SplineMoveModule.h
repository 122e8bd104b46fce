// The truck's drive: a plain object held by the truck component. It moves
// the truck only through the spline follower on it: it tweens the follower's
// speed up while a finger is held and down when it lifts, drives by itself
// (auto-drive), obeys forced stops, throws the truck back along the road
// after a crash (the fly-back), limits the swing of the truck's joint at low
// speed and reports super speed.
//
// States (IsMove, IsAutoMove): standing (false, false), driving by hand
// (true, false), auto-driving (true, true), auto-paused (false, true).
// `IsMove` marks a driving phase, not a non-zero speed. Orthogonal to these,
// movement is allowed or not (`IsAllowMove`, with the follower enabled or
// disabled) and a fly-back may be running.
//
// Choices beyond the plain operation table, each pinned by a test:
//  - A disallow takes effect through a routine one frame later (after any
//    running fly-back). An `AllowMove` from outside cancels the disallows
//    still pending, so disallow-then-allow within a frame leaves the truck
//    allowed; the allow that ends a fly-back does not cancel them, so a
//    disallow issued during a fly-back still ends disallowed. `Init` cancels
//    them too.
//  - `Init` kills the running speed tween and the running fly-back, so
//    neither writes into the new level; a fly-back cut short this way raises
//    `OnStopFlyAway` (its listeners switched things off at `OnFlyAway`) but
//    does not run the caller's end callback.
//  - A fly-back started while one runs replaces it (the first one's end
//    callback does not run).
//  - Tweens of the module die with it. Its routines run on the owner handed
//    to `Init`, which is the component that holds the module.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Operations.h"
#include "engine/core/Routine.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/spline/SplineFollower.h"
#include "engine/tween/Tween.h"

namespace towline {

class TouchController;

// A tween handle that a copy does not share and that kills its tween when it
// goes, so a tween never outlives the module that made it.
struct OwnedTween {
  engine::TweenRef ref;
  OwnedTween() = default;
  OwnedTween(const OwnedTween&) {}
  OwnedTween& operator=(const OwnedTween&) { return *this; }
  ~OwnedTween() { ref.Kill(); }
  void Replace(engine::TweenRef next) {
    ref.Kill();
    ref = std::move(next);
  }
  void Kill() { ref.Kill(); }
  bool IsActive() const { return ref.IsActive(); }
};

class SplineMoveModule {
 public:
  SplineMoveModule() = default;

  // Scene data.
  engine::Ref<engine::SplineFollower> _splineController;
  float _maxSpeed = 0.0f;
  float _flyAwayLength = 0.0f;
  float _flyAwayDuration = 0.0f;
  engine::Ease _flyAwayEase = engine::Ease::OutExpo;
  float _jointMaxSpeed = 5.0f;
  float _superSpeedMult = 1.5f;
  engine::EventList onStartMove;
  engine::EventList onStopMove;
  float _accelerationDuration = 1.0f;
  float _decelerationDuration = 0.1f;

  engine::Event<> OnStartMove;
  engine::Event<> OnStopMove;
  engine::Event<float> OnMove;
  engine::Event<> OnFlyAway;
  engine::Event<> OnStopFlyAway;
  engine::Event<bool> OnSuperSpeed;

  bool IsMove() const { return _isMove; }
  float Speed() const { return _speed; }
  bool IsAutoMove() const { return _isAutoMove; }
  // The follower's position in its own position mode, and its share of the
  // spline (0 when there is no follower).
  float PathPosition() const;
  float TF() const;

  bool IsAllowMove() const { return _isAllowMove; }
  bool IsTryMove() const { return _isTryMove; }
  bool IsFlyAway() const { return _isFlyAway; }
  bool IsSuperSpeed() const { return _isSuperSpeed; }
  float MaxSpeedMultiplicator() const { return _maxSpeedMultiplicator; }
  // The speed the running speed tween heads for.
  float SpeedTarget() const { return _speedTarget; }

  void SetTouch(TouchController* touch, bool allowAutoMove, engine::ConfigurableJoint* joint);
  void SetMaxSpeed(float newMaxSpeed) { _maxSpeed = newMaxSpeed; }
  void SetMaxSpeedMultiplicator(float multiplicator) { _maxSpeedMultiplicator = multiplicator; }
  void Init(engine::Component& owner, engine::Spline* spline);
  void StartMove();
  void StopMove(bool resetTouches);
  void StopNotPlayerAction();
  void StartAutoMove();
  void StopAutoMove();
  void PauseAutoMove();
  void ContinueAutoMove();
  void ForceStop();
  void DisallowMove();
  void AllowMove();
  void FlyAway(std::function<void()> onEndFly);
  void SetSpline(engine::Spline* spline, bool setNearestPosition);

  template <class V>
  void Visit(V& v) {
    v.Field("_splineController", _splineController);
    v.Field("_maxSpeed", _maxSpeed);
    v.Field("_flyAwayLength", _flyAwayLength);
    v.Field("_flyAwayDuration", _flyAwayDuration);
    v.Field("_flyAwayEase", _flyAwayEase);
    v.Field("_jointMaxSpeed", _jointMaxSpeed);
    v.Field("_superSpeedMult", _superSpeedMult);
    v.Field("onStartMove", onStartMove);
    v.Field("onStopMove", onStopMove);
    v.Field("_accelerationDuration", _accelerationDuration);
    v.Field("_decelerationDuration", _decelerationDuration);
  }

 private:
  void StartStep();
  void StopStep();
  void Halt();
  void AllowMoveKeepingDisallows();
  void StopFlyAway();
  void SetSpeed(float newSpeed, float duration);
  void SetJointXLimit(float min, float max);
  void Tick();
  engine::Routine MoveRoutine();
  engine::Routine DisallowRoutine(std::uint64_t serial);
  engine::Context* Ctx() const;
  void Raise(const engine::EventList& list) const;

  bool _isMove = false;
  float _speed = 0.0f;
  bool _isAutoMove = false;
  engine::Ref<engine::Component> _owner;
  bool _isAllowMove = true;
  bool _isTryMove = false;
  engine::RoutineHandle _moveRoutine;
  float _maxSpeedMultiplicator = 1.0f;
  bool _isSuperSpeed = false;
  bool _isFlyAway = false;
  engine::Ref<TouchController> touchController;
  bool _allowAutoMove = false;
  engine::Ref<engine::ConfigurableJoint> _joint;
  OwnedTween _setSpeedTweener;
  OwnedTween _flyAwayTweener;
  float _speedTarget = 0.0f;
  // Bumped by every allow from outside and by Init: pending disallows that
  // began before it do nothing.
  std::uint64_t _allowSerial = 0;
};

}  // namespace towline
