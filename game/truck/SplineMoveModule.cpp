/*
 * Turns requests to drive into the speed of a spline follower. Ordinary starts and stops go
 * through StartStep and StopStep, which flip _isMove and give SetSpeed a target; its tween then
 * writes both the follower's speed and _speed. A routine started by Init runs Tick each frame,
 * which reads _speed to report movement, set the joint's swing and detect super speed. _isTryMove
 * remembers that driving is wanted, so that a later allow can resume it. Init must come first, as
 * the frame routine and the delayed disallow both run on the owner.
 */
#include "game/truck/SplineMoveModule.h"

#include <algorithm>

#include "engine/tween/TweenManager.h"
#include "game/foundation/Extansions.h"
#include "game/interface/TouchController.h"

namespace towline {

float SplineMoveModule::PathPosition() const {
  const engine::SplineFollower* f = _splineController.Get();
  return f != nullptr ? f->Position() : 0.0f;
}

float SplineMoveModule::TF() const {
  const engine::SplineFollower* f = _splineController.Get();
  return f != nullptr ? f->RelativePosition() : 0.0f;
}

// Prefers the owner, but falls back on the follower so that scene events can be raised before
// Init. With neither, the result is null and Raise does nothing.
engine::Context* SplineMoveModule::Ctx() const {
  if (const engine::Component* owner = _owner.Get()) return &owner->Ctx();
  if (const engine::SplineFollower* f = _splineController.Get()) return &f->Ctx();
  return nullptr;
}

void SplineMoveModule::Raise(const engine::EventList& list) const {
  if (engine::Context* ctx = Ctx()) list.Invoke(*ctx);
}

// With allowAutoMove false, the four auto-drive methods return at once and Init skips its
// StopAutoMove.
void SplineMoveModule::SetTouch(TouchController* touch, bool allowAutoMove,
                                engine::ConfigurableJoint* joint) {
  touchController = touch;
  _allowAutoMove = allowAutoMove;
  _joint = joint;
}

void SplineMoveModule::Init(engine::Component& owner, engine::Spline* spline) {
  _owner = owner;
  // Nothing of the previous level may go on writing into this one.
  ++_allowSerial;
  // Killed before the speed and position are zeroed below, or a running tween would overwrite them
  // on its next update.
  _setSpeedTweener.Kill();
  _flyAwayTweener.Kill();
  const bool wasFlyingAway = _isFlyAway;
  _isFlyAway = false;

  _isAllowMove = true;
  if (engine::SplineFollower* f = _splineController.Get()) {
    f->SetEnabled(true);
    f->SetSpline(spline);
    f->SetAbsolutePosition(0.0f);
    f->SetSpeed(0.0f);
  }
  _speed = 0.0f;
  _speedTarget = 0.0f;
  // Without this stop, a second Init would leave two loops running and Tick would report twice a
  // frame.
  owner.Ctx().routines().Stop(_moveRoutine);
  _moveRoutine = owner.StartRoutine(MoveRoutine());
  // Raised only now, so that listeners find the module already on the new spline at speed 0.
  if (wasFlyingAway) OnStopFlyAway.Invoke();
  if (_isAutoMove && _allowAutoMove) StopAutoMove();
}

void SplineMoveModule::StartStep() {
  _isMove = true;
  SetSpeed(_maxSpeed * _maxSpeedMultiplicator, _accelerationDuration);
  OnStartMove.Invoke();
  Raise(onStartMove);
}

void SplineMoveModule::StopStep() {
  _isMove = false;
  SetSpeed(0.0f, _decelerationDuration);
  OnStopMove.Invoke();
  Raise(onStopMove);
}

// Unlike StopStep, raises the stop events even when the truck was standing. _isTryMove is left
// alone, so a held finger starts the truck again at the next allow. OnMove gets its 0 here because
// Tick reports no speed while movement is disallowed.
void SplineMoveModule::Halt() {
  _isAllowMove = false;
  SetSpeed(0.0f, 0.0f);
  OnMove.Invoke(0.0f);
  _isMove = false;
  OnStopMove.Invoke();
  Raise(onStopMove);
}

void SplineMoveModule::StartMove() {
  _isTryMove = true;
  if (!_isMove && !_isAutoMove) StartStep();
}

void SplineMoveModule::StopMove(bool resetTouches) {
  if (resetTouches) {
    if (TouchController* touch = touchController.Get()) touch->ResetTaches();
  }
  _isTryMove = false;
  if (_isMove && !_isAutoMove) StopStep();
}

// Leaves _isTryMove set, unlike StopMove, so a later AllowMove resumes the drive.
void SplineMoveModule::StopNotPlayerAction() {
  if (_isMove && !_isAutoMove) StopStep();
}

void SplineMoveModule::StartAutoMove() {
  if (_isAutoMove || !_allowAutoMove) return;
  // A truck already driven by hand is taken over as it is, without a second start event.
  if (!_isMove) {
    _isTryMove = true;
    StartStep();
  }
  _isAutoMove = true;
}

void SplineMoveModule::StopAutoMove() {
  if (!_isAutoMove || !_allowAutoMove) return;
  _isTryMove = false;
  _isAutoMove = false;
  if (_isMove) StopStep();
}

// Keeps _isAutoMove set, so StartMove cannot start the truck by hand during the pause and
// ContinueAutoMove can pick the drive up again.
void SplineMoveModule::PauseAutoMove() {
  if (!_isAutoMove || !_allowAutoMove) return;
  _isTryMove = false;
  if (_isMove) StopStep();
}

void SplineMoveModule::ContinueAutoMove() {
  if (!_isAutoMove || !_allowAutoMove) return;
  _isTryMove = true;
  if (!_isMove) StartStep();
}

void SplineMoveModule::ForceStop() { Halt(); }

void SplineMoveModule::DisallowMove() {
  _isAllowMove = false;
  SetSpeed(0.0f, 0.0f);
  OnMove.Invoke(0.0f);
  // Forgets the wish to drive, so the next allow does not set the truck moving by itself.
  _isTryMove = false;
  if (_isMove && !_isAutoMove) StopStep();
  SetJointXLimit(0.0f, 0.0f);
  if (engine::Component* owner = _owner.Get()) owner->StartRoutine(DisallowRoutine(_allowSerial));
}

void SplineMoveModule::AllowMove() {
  ++_allowSerial;
  AllowMoveKeepingDisallows();
}

void SplineMoveModule::AllowMoveKeepingDisallows() {
  if (engine::SplineFollower* f = _splineController.Get()) f->SetEnabled(true);
  _isAllowMove = true;
  if (_isTryMove && !_isMove && !_isAutoMove) StartStep();
}

void SplineMoveModule::FlyAway(std::function<void()> onEndFly) {
  Halt();
  _isFlyAway = true;
  engine::SplineFollower* f = _splineController.Get();
  // Read before OnFlyAway is raised, so a listener that moves the follower does not shift the end
  // point.
  const float from = f != nullptr ? f->AbsolutePosition() : 0.0f;
  OnFlyAway.Invoke();
  SetJointXLimit(0.0f, 0.0f);
  _flyAwayTweener.Kill();
  if (f == nullptr) return;
  engine::Ref<engine::SplineFollower> follower(f);
  auto tween = engine::TweenManager::Of(f->Ctx())
                   .To<float>(
                       *f, [follower] { return follower ? follower->AbsolutePosition() : 0.0f; },
                       [follower](const float& v) {
                         // Stops the throw at the start of the spline: from 30 with a length of 50
                         // the tween heads for -20, but the follower stays at 0 once the value
                         // falls below it.
                         if (follower) follower->SetAbsolutePosition(std::max(v, 0.0f));
                       },
                       from - _flyAwayLength, _flyAwayDuration)
                   .SetEase(_flyAwayEase)
                   .OnComplete([this, onEndFly = std::move(onEndFly)] {
                     // Runs before the caller's callback, which therefore finds the fly-back over
                     // and its flag cleared.
                     StopFlyAway();
                     if (onEndFly) onEndFly();
                   });
  _flyAwayTweener.ref = tween;
}

void SplineMoveModule::StopFlyAway() {
  AllowMoveKeepingDisallows();
  _isFlyAway = false;
  OnStopFlyAway.Invoke();
  // The allow above does not restart an auto-drive, and Halt cleared _isMove at the crash, so it
  // is restarted here.
  if (!_isAutoMove) return;
  _isTryMove = true;
  if (!_isMove) StartStep();
}

void SplineMoveModule::SetSpline(engine::Spline* spline, bool setNearestPosition) {
  engine::SplineFollower* f = _splineController.Get();
  if (f == nullptr || spline == nullptr) return;
  float percent = 0.0f;
  if (setNearestPosition) {
    const engine::Component* owner = _owner.Get();
    const engine::Vector3 at =
        owner != nullptr ? owner->transform().position() : f->transform().position();
    // Measured on the new spline from where the truck stands now, before the switch below can move
    // the follower.
    percent = spline->GetNearestPercent(at);
  }
  f->SetSpline(spline);
  if (setNearestPosition) f->SetRelativePosition(percent);
}

void SplineMoveModule::SetSpeed(float newSpeed, float duration) {
  // Only one tween may write the speed; the new one starts from whatever speed the follower has
  // reached.
  _setSpeedTweener.Kill();
  _speedTarget = newSpeed;
  engine::SplineFollower* f = _splineController.Get();
  if (f == nullptr) return;
  engine::Ref<engine::SplineFollower> follower(f);
  _setSpeedTweener.ref = engine::TweenManager::Of(f->Ctx()).To<float>(
      *f, [follower] { return follower ? follower->Speed() : 0.0f; },
      [this, follower](const float& v) {
        if (follower) follower->SetSpeed(v);
        _speed = v;
      },
      newSpeed, duration);
}

void SplineMoveModule::SetJointXLimit(float min, float max) {
  engine::ConfigurableJoint* joint = _joint.Get();
  if (joint == nullptr) return;
  // The limit is copied, changed and written back so that its other fields keep their values.
  engine::SoftJointLimit low = joint->lowAngularXLimit;
  low.limit = min;
  joint->lowAngularXLimit = low;
  engine::SoftJointLimit high = joint->highAngularXLimit;
  high.limit = max;
  joint->highAngularXLimit = high;
}

void SplineMoveModule::Tick() {
  if (_isAllowMove) {
    OnMove.Invoke(_speed);
    if (_speed <= _jointMaxSpeed) {
      SetJointXLimit(-15.0f, 15.0f);
    } else {
      SetJointXLimit(0.0f, 0.0f);
    }
  }
  // The ratio uses the plain _maxSpeed, without the multiplicator. With a maximum of 10 and a
  // threshold of 1.5, a speed of 15 counts as super. The zero check avoids a division by zero, and
  // the test also runs while movement is disallowed, so super speed can end there.
  const bool super = !Extansions::IsEqZero(_maxSpeed) && _speed / _maxSpeed >= _superSpeedMult;
  if (super == _isSuperSpeed) return;
  _isSuperSpeed = super;
  OnSuperSpeed.Invoke(super);
}

engine::Routine SplineMoveModule::MoveRoutine() {
  while (true) {
    Tick();
    co_await engine::NextFrame();
  }
}

engine::Routine SplineMoveModule::DisallowRoutine(std::uint64_t serial) {
  co_await engine::NextFrame();
  co_await engine::WaitWhile([this] { return _isFlyAway; });
  // The serial was copied when the disallow was issued: if it was 3 and an AllowMove has since
  // made it 4, this one is dropped.
  if (serial != _allowSerial) co_return;
  // Set again because the end of a fly-back may have allowed movement while this routine waited.
  _isAllowMove = false;
  if (engine::SplineFollower* f = _splineController.Get()) f->SetEnabled(false);
}

}  // namespace towline
