/*
 * Keeps a towed car in its slot behind a leader and carries out what happens to it on the road and
 * at the crusher. ConnectTo records the leader and snaps or slides the car into place;
 * `_ableToMove` then hands the position over to a routine that rewrites it each physics step. Push
 * and StopMove take the car off its follower, after which physics or tweens move it. Price changes
 * and contacts leave as events, so the reactions of the truck and level lie with their listeners.
 * Delayed callbacks that touch the car hold a Ref and test it first, since the car may be gone
 * when they run.
 */
#include "game/truck/CollectableCar.h"

#include <string>
#include <utility>

#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/foundation/AdController.h"
#include "game/foundation/Extansions.h"
#include "game/levels/DynamicObstacle.h"
#include "game/levels/Obstacle.h"
#include "game/truck/ObjectSwitch.h"

namespace towline {
namespace {

constexpr const char* kUnlimitedCapacityAd = "reward_unlimited_capacity";

}  // namespace

// ---- creation and start ----

void CollectableCar::Awake() {
  UpdateCarIcon();
  SetActiveIfSet(redLight, _isRv);
  // Starting this before the length and gap are known moves nothing: `_ableToMove` begins false
  // and the routine idles until ConnectTo gives it a leader.
  _correctPositionRoutine = StartRoutine(CorrectPositionRoutine());
  CarVisualModule* visual = _visualModule.Get();
  // Only the look needs the visual module, so a car without one has its icon, light and follow
  // routine by now.
  if (visual == nullptr) return;
  if (GenerateSkinOnStart) {
    if (_isRv) {
      visual->SetRvSkin();
    } else {
      visual->CreateSkin(Price());
    }
  }
  visual->InitSkin(_isForbid);
  // Must come after CreateSkin or SetRvSkin, because the measures are read from the look that is
  // current at this moment.
  UpdateLengthAndOffset();
}

void CollectableCar::Start() {
  if (_visualModule) _visualModule->SetActiveDeformableState(false);
  if (CarButton* button = carButton.Get()) {
    button->OnCarClick.Add(*this, [this] { OnCarClick(); });
  }
  if (BaseTrigger* trigger = Trigger.Get()) {
    trigger->OnEnter.Add(*this, [this](engine::Collider& other) { OnContact(other); });
  }
}

void CollectableCar::OnCarClick() {
  if (StopBeforeSwitch* stop = stopBeforeSwitch.Get()) {
    if (stop->WasActivate() && !stop->IsActiveTruePath()) return;
    // The pause is set up before OnClick goes out, so click listeners find the stop point already
    // prepared for this car's way.
    stop->SetupPauseAutoMoveTrigger(carOnTruePath);
  }
  OnClick.Invoke();
}

// The two tests are independent: a collider that qualifies as both raises both events. The
// obstacle reaction runs here in full, while the hummock is only reported.
void CollectableCar::OnContact(engine::Collider& other) {
  if (auto* obstacle = other.GetComponent<Obstacle>()) EnterObstacle(*obstacle, other);
  if (auto* hummock = FindRoadObject<Hummock>(other, "Hummock")) OnEnterHummock.Invoke(*hummock);
}

void CollectableCar::UpdateCarIcon() {
  if (CarIcon* icon = _carIcon.Get()) icon->Init(_isForbid, _isRv, Price());
}

void CollectableCar::UpdateLengthAndOffset() {
  CarSkin* skin = Skin();
  if (skin == nullptr) return;
  // The two values serve different cars: `_length` is subtracted by the car behind this one, the
  // gap by this car itself, both in TargetBehind.
  _length = skin->Length();
  OffsetFromConnectedCar = skin->Offset();
}

CarSkin* CollectableCar::Skin() const {
  return _visualModule ? _visualModule->CurrentSkin() : nullptr;
}

// ---- values ----

float CollectableCar::CurrentPos() const {
  return Controller ? Controller->AbsolutePosition() : 0.0f;
}

float CollectableCar::Height() const {
  CarSkin* skin = Skin();
  return skin != nullptr ? skin->GetHeight() : 0.0f;
}

float CollectableCar::TF() const {
  engine::Spline* spline = _currentSpline.Get();
  if (spline == nullptr) return 0.0f;
  // The follower's place is preferred to the car's own transform. It is measured against
  // `_currentSpline`, set through SetSplineForTFCalcelation, which need not be the spline the
  // follower runs on.
  const engine::Transform& where = Controller ? Controller->transform() : transform();
  return spline->GetNearestPercent(where.position());
}

engine::Transform* CollectableCar::GetTakePoint() {
  CarSkin* skin = Skin();
  return skin != nullptr ? &skin->CraneTakePoint() : visualTransform.Get();
}

// ---- price ----

void CollectableCar::SetPrice(int newPrice) {
  if (newPrice < 0) {
    Ctx().log().Warning("Car price " + std::to_string(newPrice) + " is negative: stored as 0");
    newPrice = 0;
  }
  _price = newPrice;
}

// Takes a positive amount and reports it as a negative change: removing 30 from 100 stores 70 and
// sends -30. Forbidden and VIP cars ignore the call, animation included.
void CollectableCar::RemovePrice(int count, bool playAnim) {
  if (count <= 0 || _isForbid || _isRv) return;
  if (playAnim && _damageCoast) _damageCoast->PlayAnimation(count);
  _price -= count;
  OnChangePrice.Invoke(-count);
}

void CollectableCar::AddPrice(int count) {
  // VIP cars do gain price here, though RemovePrice leaves them alone. Zero and negative counts
  // change nothing and raise no event.
  if (count <= 0 || _isForbid) return;
  _price += count;
  OnChangePrice.Invoke(count);
}

// ---- chain ----

void CollectableCar::Init(engine::Spline* spline, SpeedSource speed) {
  _speed = std::move(speed);
  if (Controller) Controller->SetSpline(spline);
}

// Positions grow in the driving direction, so a slot lies at a smaller value than its leader. With
// the leader at 50, its length 4 and this car's gap 1, the target is 50 - 4 - 1 = 45.
float CollectableCar::TargetBehind(const CollectableCar& leader) const {
  return leader.CurrentPos() - leader._length - OffsetFromConnectedCar;
}

void CollectableCar::KillSlide() { _connectTween.Kill(); }

// A null `car` unhooks: the steps up to the null check still run, so the body stays kinematic and
// the icon hidden, and the follow routine, finding no leader, leaves the position alone.
void CollectableCar::ConnectTo(CollectableCar* car, bool connectionCarIsHead) {
  KillSlide();
  for (const auto& object : deactivateOnCollect) SetActiveIfSet(object, false);
  _taken = car != nullptr;
  if (engine::RigidBody* body = SelfRigidbody.Get()) {
    // While the car is on the chain its place comes from the follower; a dynamic body under
    // gravity would pull against it.
    body->isKinematic = true;
    body->useGravity = false;
  }
  _connectedCar = car;
  // `_selfTrigger` is a separate reference from the contact `Trigger`, which is not touched here,
  // so a towed car can go on reporting obstacles.
  if (_selfTrigger) _selfTrigger->SetEnabled(false);
  if (_carIcon) _carIcon->gameObject().SetActive(false);
  if (car == nullptr) return;
  const float target = TargetBehind(*car);
  // Behind the head the car takes its slot at once. Without a follower there is nothing to slide,
  // so the car is just marked able to move.
  if (connectionCarIsHead || !Controller) {
    if (Controller) Controller->SetAbsolutePosition(target);
    _ableToMove = true;
    return;
  }
  // Has to be off during the slide, or the follow routine would write the final slot at the next
  // physics step and override the tween.
  _ableToMove = false;
  engine::Ref<engine::SplineFollower> follower = Controller;
  engine::Ref<CollectableCar> self(this);
  // The target is fixed when the slide starts, while the leader may drive on. Once the slide
  // completes, the routine works from the leader's current position again.
  _connectTween =
      engine::TweenManager::Of(Ctx())
          .To<float>(
              *this, [follower] { return follower ? follower->AbsolutePosition() : 0.0f; },
              [follower](const float& v) {
                if (follower) follower->SetAbsolutePosition(v);
              },
              target, _connectCarDuration)
          .SetEase(engine::Ease::InOutQuad)
          .OnComplete([self] {
            if (self) self->_ableToMove = true;
          });
}

// Each step computes the slot afresh from the leader rather than adding a movement, so errors
// don't build up and a changed gap or leader takes effect at the next physics step.
engine::Routine CollectableCar::CorrectPositionRoutine() {
  while (true) {
    CollectableCar* leader = _connectedCar.Get();
    if (leader != nullptr && _ableToMove && Controller) {
      Controller->SetAbsolutePosition(TargetBehind(*leader));
    }
    co_await engine::NextPhysicsStep();
  }
}

void CollectableCar::SetSpline(engine::Spline* spline, bool setNearestPosition) {
  engine::SplineFollower* follower = Controller.Get();
  if (follower == nullptr) return;
  if (!setNearestPosition || spline == nullptr) {
    follower->SetSpline(spline);
    return;
  }
  // Measured before the new spline is attached, while the follower still stands at its old place;
  // attaching first could move it and give the wrong nearest point.
  const float percent = spline->GetNearestPercent(follower->transform().position());
  follower->SetSpline(spline);
  follower->SetRelativePosition(percent);
}

void CollectableCar::SetActiveSpline(bool active) {
  if (Controller) Controller->SetEnabled(active);
}

void CollectableCar::SetActiveTrigger(bool active) {
  if (Trigger) Trigger->SetEnabled(active);
}

void CollectableCar::ResetLocalPos() {
  // The base is reset only while it is a direct child of the car. Under another parent its local
  // pose is relative to that parent, and zeroing it would make the base jump there.
  if (engine::Transform* body = CarBase.Get(); body != nullptr && body->parent() == &transform()) {
    body->SetLocalPosition(engine::Vector3(0.0f));
    body->SetLocalRotation(engine::math::Identity());
  }
  transform().SetLocalRotation(engine::math::Identity());
}

void CollectableCar::SetRotation(bool inStack) {
  engine::Transform* pivot = CarPivot.Get();
  if (pivot == nullptr) return;
  pivot->SetLocalRotation(inStack ? engine::math::AngleAxis(_angleInStack, engine::math::Right())
                                  : engine::math::Identity());
}

void CollectableCar::AddCarAnimation(engine::Transform* defaultCarsParent) {
  Extansions::SafePlay(_selfAnimation);
  if (CarSkin* skin = Skin()) {
    skin->DeactivateNotTakeVisuals();
    skin->SetBowParent(defaultCarsParent);
  }
}

// `value` is added to the present gap: 1 with a value of 0.5 ends at 1.5, and the car drops back
// as the follow routine reads the growing gap. The end value is worked out at the call, not when
// the tween finishes.
void CollectableCar::AddOffsetFromConnectedCar(float value, float duration, Action onComplete) {
  engine::Ref<CollectableCar> self(this);
  engine::TweenManager::Of(Ctx())
      .To<float>(
          *this, [self] { return self ? self->OffsetFromConnectedCar : 0.0f; },
          [self](const float& v) {
            if (self) self->OffsetFromConnectedCar = v;
          },
          OffsetFromConnectedCar + value, duration)
      .OnComplete([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
      });
}

// The slide and follower are stopped before the body turns dynamic, so neither competes with
// physics for the position. The impulse itself waits in AddForceRoutine.
void CollectableCar::Push(const engine::Vector3& direction, float rotateMultiplicator) {
  KillSlide();
  SetActiveSpline(false);
  if (_visualModule) _visualModule->DeactivateDeformableColliders();
  if (engine::RigidBody* body = SelfRigidbody.Get()) {
    body->isKinematic = false;
    body->useGravity = true;
  }
  if (Trigger) Trigger->gameObject().SetActive(false);
  StartRoutine(AddForceRoutine(direction, rotateMultiplicator));
}

engine::Routine CollectableCar::AddForceRoutine(engine::Vector3 direction,
                                                float rotateMultiplicator) {
  co_await engine::EndOfFrame();
  if (engine::RigidBody* body = SelfRigidbody.Get()) {
    body->AddForce(direction, engine::ForceMode::Impulse);
    // The torque axis is the push direction itself: a push of (0, 0, 10) with a multiplier of 0.5
    // gives a torque of (0, 0, 5), a roll around the line of flight.
    body->AddTorque(direction * rotateMultiplicator, engine::ForceMode::Impulse);
  }
}

// Drops every listener of both events, whoever added it. The subscriptions made in Start are on
// other events and stay.
void CollectableCar::ResetOnColliderEvent() {
  OnCollide.Clear();
  OnEnterHummock.Clear();
}

// ---- crusher ----

void CollectableCar::StopMove() {
  if (CarPivot) CarPivot->SetLocalRotation(engine::math::Identity());
  // Awake is the only place in this class that starts the routine, so a car stopped here no longer
  // keeps its slot, even if ConnectTo is called again.
  StopRoutine(_correctPositionRoutine);
  SetActiveSpline(false);
}

// The length of `direction` is the distance and `speed` is in units per second: a vector of length
// 6 at speed 3 takes about 2 seconds. Without a base the call returns and `onEndMove` is not run.
void CollectableCar::MoveDirection(const engine::Vector3& direction, float speed, engine::Ease ease,
                                   Action onEndMove) {
  engine::Transform* body = CarBase.Get();
  if (body == nullptr) return;
  engine::DOMove(*body, direction, speed)
      .SetRelative()
      .SetSpeedBased()
      .SetEase(ease)
      .OnComplete([onEndMove = std::move(onEndMove)] {
        if (onEndMove) onEndMove();
      });
}

void CollectableCar::MoveToPath(const engine::TweenPath& tweenPath, float speed, Action onEndMove) {
  engine::Transform* body = CarBase.Get();
  if (body == nullptr) return;
  if (_visualModule) _visualModule->WheelsRotateAnimation(speed);
  engine::Ref<CollectableCar> self(this);
  engine::DOPath(*body, tweenPath.WorldWaypoints(), speed, tweenPath.pathType, tweenPath.pathMode,
                 tweenPath.resolution)
      .SetOptions(tweenPath.isClosedPath)
      .SetLookAt(tweenPath.lookAhead, tweenPath.forwardDirection)
      .SetSpeedBased()
      .SetLoops(tweenPath.loops, tweenPath.loopType)
      .SetUpdate(tweenPath.updateType)
      .SetEase(tweenPath.ease)
      .OnComplete([self, onEndMove = std::move(onEndMove)] {
        // The wheels were set turning before the move and are stopped here if the car still
        // exists; `onEndMove` runs in either case.
        if (self && self->_visualModule) self->_visualModule->WheelsRotateAnimation(0.0f);
        if (onEndMove) onEndMove();
      });
}

void CollectableCar::SetActiveDeformableState(bool isActive) {
  if (_visualModule) _visualModule->SetActiveDeformableState(isActive);
}

void CollectableCar::RemoveConstrainsDeformables() {
  if (_visualModule) _visualModule->RemoveConstrainsDeformables();
}

void CollectableCar::ThrowOut() {
  if (_visualModule) _visualModule->ThrowOutDeformables();
  engine::Ref<engine::GameObject> object(gameObject());
  engine::TweenManager::Of(Ctx())
      .MakeSequence()
      .AppendInterval(destroyAfterPressingDelay)
      .AppendCallback([object] {
        // Holds the game object rather than the car, and checks it because something else may have
        // destroyed it during the delay.
        if (object.IsAlive()) object->Ctx().Destroy(*object);
      })
      .SetTarget(*this);
}

void CollectableCar::DeformCar(float percent) {
  if (_isRv) return;
  LocalPress* press = _localPress.Get();
  // Returning before the parts are activated matters: the press's callback is what switches them
  // off again, so without a press they would stay active.
  if (press == nullptr) return;
  SetActiveDeformableState(true);
  engine::Ref<CollectableCar> self(this);
  press->Move(percent, [self] {
    if (self) self->SetActiveDeformableState(false);
  });
}

// ---- other ----

void CollectableCar::EnableHighlight(bool enable) {
  if (_visualModule) _visualModule->EnableHighlight(enable);
}

void CollectableCar::SetUnlimitedCapacityRvAvaible(bool avaible) {
  if (_carIcon) _carIcon->SetActiveRvUnlimitedButton(avaible);
}

void CollectableCar::ShowRvForUnlimitedCapacity() {
  AdController* ads = AdController::Instance(Ctx());
  if (ads == nullptr) return;
  engine::Ref<CollectableCar> self(this);
  ads->RewardAd(
      kUnlimitedCapacityAd,
      [self] {
        if (!self) return;
        // Listeners hear of the reward before the button is hidden, and neither happens if the car
        // went away during the ad.
        self->OnWatchUnlimitedCapacityRV.Invoke();
        self->SetUnlimitedCapacityRvAvaible(false);
      },
      {}, this);
}

void CollectableCar::EnterObstacle(Obstacle& obstacle, const engine::Collider& collider) {
  // Comes before OnCollide, so listeners get the obstacle after a VIP car has had its effect on
  // it.
  if (IsRv()) DynamicObstacle::StopOnCarRV(obstacle);
  _crashSound.PlayOnce();
  OnCollide.Invoke(obstacle);
  if (_visualModule)
    _visualModule->PlayCrashPS(collider.ClosestPointOnBounds(transform().position()));
}

void CollectableCar::EnterHummock(Hummock& hummock) {
  (void)hummock;
  const int clip = Ctx().random().Range(1, 4);
  enterHummockSound.PlayOnce();
  // The drawn number completes the clip name, so 2 plays "Crash_2"; the car's animation needs
  // clips named this way.
  Extansions::SafePlay(_selfAnimation, "Crash_" + std::to_string(clip));
}

void CollectableCar::GenerateCarSkin() {
  // Price() is 0 for a forbidden car, so its look is chosen as for a car worth nothing, whatever
  // `_price` holds.
  if (_visualModule) _visualModule->CreateSkin(Price());
}

void CollectableCar::DestroyCreatedCarSkin() {
  if (_visualModule) _visualModule->DestroyCreatedVisual();
}

}  // namespace towline
