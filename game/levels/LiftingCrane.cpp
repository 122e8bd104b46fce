/*
 * Runs one crane take as a chain of coroutines, tweens and movement callbacks. Take starts
 * TakeRoutine, which waits its turn and sends the hand to the object; Grip hangs the object on the
 * hand and starts both the turn and the rope's return. CarryRoutine waits for both, moves the load
 * to the target point and hands over to ResetPosition, the way back to rest for finished, stopped
 * and failed takes alike. IsTake spans the whole cycle and _isEndTake the part from grip to rest,
 * which decides whether a new take may start. Init must run first, since it records the rest
 * position.
 */
#include "game/levels/LiftingCrane.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/RunEvents.h"

namespace towline {

// ------------------------------------------------------------ CraneProgress

void CraneProgress::Init(bool isTrue) {
  SetVisual(isTrue);
  // A redirected take comes through here again, so its ring starts from the first third.
  fillProgress = 0;
}

void CraneProgress::AddProgress(float duration) {
  // A count of 0 marks a fresh ring: only the first step shows it and sets its range. The second
  // step then aims for value 2 of 3, two thirds of the ring.
  if (fillProgress == 0) {
    ShowVisual(true);
    progressbarModule.Init(0.0f, 0.0f, 3.0f);
  }
  ++fillProgress;
  progressbarModule.SetValue(static_cast<float>(fillProgress), duration, engine::Ease::Linear,
                             false, [this] {
                               fillProgress = 0;
                               ShowVisual(false);
                             });
}

void CraneProgress::Empty() {
  progressbarModule.SetValue(0.0f, 0.5f, engine::Ease::Linear, false, {},
                             [this] { ShowVisual(false); });
  // The count restarts at once rather than after the half-second drain, so a step that arrives
  // meanwhile counts as the first.
  fillProgress = 0;
}

// ------------------------------------------------------------- LiftingCrane

ICraneTakable* LiftingCrane::Target::Get() const {
  // Without an anchor there is nothing to test and the raw pointer is returned as held, so a
  // takable that is not an engine object must outlive the take.
  if (anchor && (anchor->object == nullptr || anchor->destroyed)) return nullptr;
  return takable;
}

// Call this while the crane stands in its rest pose: the hand's position at this moment becomes
// the point each return aims for. An empty test means that a take may start at any time.
void LiftingCrane::Init(Test isCanStartFill) {
  _isCanStartFill = std::move(isCanStartFill);
  if (!craneBones.IsComplete()) {
    Ctx().log().Error("LiftingCrane " + name() + ": the rig has an unset bone; it cannot take");
    return;
  }
  moveModule.Init(craneBones, *this);
  _initialised = true;
  // A repeated Init replaces the test and sets up the movement again but keeps the first rest
  // point.
  if (_startPoint) return;
  // Base, pivot and start point form a chain: the base stands at the vertical axis and the start
  // point at the hand. Turning the pivot therefore swings the start point around the axis, which
  // ResetPosition relies on.
  engine::GameObject& base = Ctx().CreateObject("BaseStartPoint", &transform());
  base.transform().SetPositionAndRotation(craneBones.VerticalAxis()->position(),
                                          craneBones.VerticalAxis()->rotation());
  engine::GameObject& pivot = Ctx().CreateObject("StartPointPivot", &base.transform());
  engine::GameObject& start = Ctx().CreateObject("StartPoint", &pivot.transform());
  start.transform().SetPosition(craneBones.HandEnd()->position());
  _startPointPivot = &pivot.transform();
  _startPoint = &start.transform();
}

void LiftingCrane::SetTargetPointPosition(const engine::Transform& point) {
  if (targetPoint) targetPoint->SetPositionAndRotation(point.position(), point.rotation());
}

void LiftingCrane::Take(ICraneTakable* target, bool isTrue, bool isFull, Action onStartTake,
                        Action onStartEndTake, Action onCompleteEndTake, Action onComplete) {
  if (!_initialised) {
    Ctx().log().Error("LiftingCrane " + name() + ": Take before Init; nothing moves");
    return;
  }
  IsTake = true;
  if (isFull) {
    if (onStartEndTake) onStartEndTake();
    return;
  }
  // The cast goes sideways from the interface to the engine object, to reach its anchor. A null
  // target passes through as null and makes TakeRoutine return the crane to rest.
  const auto* object = dynamic_cast<const engine::Object*>(target);
  _lastTarget = {target, object != nullptr ? object->Anchor() : nullptr};
  // This ends only the waiting coroutine. A movement already under way goes on until the new
  // routine is past its wait and calls StopMove.
  StopRoutine(_takeRoutine);
  _takeRoutine = StartRoutine(TakeRoutine(_lastTarget, isTrue,
                                          {std::move(onStartTake), std::move(onStartEndTake),
                                           std::move(onCompleteEndTake), std::move(onComplete)}));
}

void LiftingCrane::StopTake(ICraneTakable* target) {
  if (!IsTake || target == nullptr || target != _lastTarget.Get()) return;
  // The routine is stopped before the grip check, so a take still queued behind a held object is
  // cancelled while the carry, which has its own routine, goes on.
  StopRoutine(_takeRoutine);
  if (_isEndTake) return;
  if (craneProgress) craneProgress->Empty();
  moveModule.StopMove();
  ResetPosition({});
}

engine::Routine LiftingCrane::TakeRoutine(Target target, bool isTrue, Callbacks callbacks) {
  // _isEndTake is cleared only at rest, so a take made with an object in the hand queues here.
  co_await engine::WaitUntil(
      [this] { return (!_isCanStartFill || _isCanStartFill()) && !_isEndTake; });
  if (target.Get() == nullptr) {
    ResetPosition({});
    co_return;
  }
  Report("start");
  if (callbacks.onStartTake) callbacks.onStartTake();
  // The target is looked up again because onStartTake is caller code and may have destroyed it.
  ICraneTakable* takable = target.Get();
  engine::Ref<engine::Transform> carried(takable != nullptr ? takable->GetTransform() : nullptr);
  if (!carried) {
    ResetPosition({});
    co_return;
  }
  engine::Ref<engine::Transform> takePoint(takable->GetTakePoint());
  // The hand reaches for the take point when there is one, otherwise for the object's own origin.
  engine::Transform& point = takePoint ? *takePoint : *carried;
  moveModule.StopMove();
  if (craneProgress) craneProgress->Init(isTrue);
  // The same step function serves all three movements, each passing its own duration, so the ring
  // fills in time with the crane.
  const auto fill = [this](float duration) {
    if (craneProgress) craneProgress->AddProgress(duration);
  };
  moveModule.Move(
      point, nullptr,
      [this, carried, takePoint, callbacks] { Grip(carried, takePoint, callbacks); }, fill, fill,
      fill);
}

// Runs when the hand arrives. The object is held weakly, as it may have vanished during the
// approach; the crane then returns without calling the remaining callbacks.
void LiftingCrane::Grip(engine::Ref<engine::Transform> carried,
                        engine::Ref<engine::Transform> takePoint, Callbacks callbacks) {
  if (!carried) {
    ResetPosition({});
    return;
  }
  carried->SetParent(craneBones.HandEnd(), true);
  RotateObject(carried, takePoint);
  moveModule.SetLengthRope(moveModule.DefaultRopeLength(), [this, carried, callbacks] {
    _carryRoutine = StartRoutine(CarryRoutine(carried, callbacks));
  });
  // Set before onStartEndTake runs, so that callback already sees IsEndTake as true, and a
  // StopTake made from it no longer turns the crane back.
  _isEndTake = true;
  Report("grip");
  if (callbacks.onStartEndTake) callbacks.onStartEndTake();
}

void LiftingCrane::RotateObject(engine::Ref<engine::Transform> carried,
                                engine::Ref<engine::Transform> takePoint) {
  _isRotateObject = true;
  // A turn still running completes first, so its parents are put back.
  _rotateObjectTween.Kill(true);
  engine::Sequence wait = engine::TweenManager::Of(Ctx()).MakeSequence();
  wait.SetTarget(*this);
  // The turn is measured one physics step after the object is hung on the hand, not in the same
  // call.
  wait.AppendInterval(Ctx().time().fixedDeltaTime());
  wait.AppendCallback([this, carried, takePoint] { TurnObject(carried, takePoint); });
  _rotateObjectTween = wait;
}

// CarryRoutine waits while _isRotateObject is set, so each way out of here clears it: nothing to
// turn, no angle left, or the end of either turn. A new exit that forgot this would leave the
// crane holding the object.
void LiftingCrane::TurnObject(const engine::Ref<engine::Transform>& carried,
                              const engine::Ref<engine::Transform>& takePoint) {
  if (!carried || !targetPoint) {
    _isRotateObject = false;
    return;
  }
  const engine::Vector3 delta =
      Extansions::ToNormalRotation(targetPoint->eulerAngles() - carried->eulerAngles(), -180.0f);
  const float m = glm::length(delta);
  if (Extansions::IsEqZero(m)) {
    _isRotateObject = false;
    return;
  }
  // The turn runs at constant speed, with maxRotateObjectDuration as the time for 180 degrees: at
  // 1 second, a 90 degree turn about one axis takes 0.5.
  const float duration = m * maxRotateObjectDuration / 180.0f;
  engine::Sequence turn = engine::TweenManager::Of(Ctx()).MakeSequence();
  turn.SetTarget(*this);
  const bool own = !takePoint || takePoint == carried;
  if (own) {
    turn.Append(
        engine::DORotate(*carried, delta, duration).SetRelative().SetEase(engine::Ease::Linear));
    turn.AppendCallback([this] { _isRotateObject = false; });
    _rotateObjectTween = turn;
    return;
  }
  const engine::Ref<engine::Transform> carriedParent(carried->parent());
  const engine::Ref<engine::Transform> takeParent(takePoint->parent());
  // The object is turned about its take point by swapping the hierarchy for a while: the take
  // point goes under the hand and the object under the take point. The take point has to move
  // first; if it sat below the object, the other order would make a cycle.
  takePoint->SetParent(carried->parent(), true);
  carried->SetParent(takePoint.Get(), true);
  // Moving to local zero draws the take point onto the hand while it turns.
  turn.Append(engine::DOLocalMove(*takePoint, engine::Vector3(0.0f), duration));
  turn.Join(
      engine::DORotate(*takePoint, delta, duration).SetRelative().SetEase(engine::Ease::Linear));
  // Both parents were noted before the swap and are restored here, the object first, so that the
  // take point can go back under it.
  turn.AppendCallback([this, carried, takePoint, carriedParent, takeParent] {
    if (carried) carried->SetParent(carriedParent.Get(), true);
    if (takePoint) takePoint->SetParent(takeParent.Get(), true);
    _isRotateObject = false;
  });
  _rotateObjectTween = turn;
}

engine::Routine LiftingCrane::CarryRoutine(engine::Ref<engine::Transform> carried,
                                           Callbacks callbacks) {
  co_await engine::WaitWhile([this] { return _isRotateObject; });
  if (!carried || !targetPoint) {
    ResetPosition(callbacks.onComplete);
    co_return;
  }
  // The hand must stop short by the distance at which the object hangs. With the hand at height 5,
  // the object at 3 and the target at 0, the end is 2, which puts the object at 0.
  const engine::Vector3 end =
      craneBones.HandEnd()->position() - carried->position() + targetPoint->position();
  engine::GameObject& endPoint = Ctx().CreateObject("EndPoint", &transform());
  endPoint.transform().SetPosition(end);
  // The marker must last as long as the movement that aims at it, so it is destroyed on arrival.
  const engine::Ref<engine::GameObject> made(endPoint);
  moveModule.Move(endPoint.transform(), nullptr, [this, made, carried, callbacks] {
    if (made) Ctx().Destroy(*made);
    if (carried && targetPoint) carried->SetParent(targetPoint.Get(), true);
    Report("down");
    if (callbacks.onCompleteEndTake) callbacks.onCompleteEndTake();
    ResetPosition(callbacks.onComplete);
  });
}

// The rope goes to its rest length first, and the hand moves back only when that is done.
void LiftingCrane::ResetPosition(Action onComplete) {
  moveModule.SetLengthRope(moveModule.DefaultRopeLength(), [this, onComplete] {
    if (!_startPoint) return;
    // Both flags are cleared before onComplete runs, so the callback can start the next take
    // directly.
    const auto atRest = [this, onComplete] {
      IsTake = false;
      _isEndTake = false;
      moveModule.CorrectVerticalAxis();
      Report("rest");
      if (onComplete) onComplete();
    };
    const auto straighten = [this](float) {
      if (_startPointPivot) _startPointPivot->SetLocalRotation(engine::math::Identity());
    };
    // While this runs the start point swings along with the arm; straighten then sets the pivot
    // back, which returns the start point to the place recorded in Init.
    const auto follow = [this] {
      if (_startPointPivot && craneBones.VerticalAxis()) {
        _startPointPivot->SetRotation(craneBones.VerticalAxis()->rotation());
      }
    };
    moveModule.Move(*_startPoint, nullptr, atRest, {}, {}, straighten, follow);
  });
}

void LiftingCrane::Report(const char* phase) const {
  RunEvents::Report(*this, "crane", {{"phase", phase}});
}

}  // namespace towline
