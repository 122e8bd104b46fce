// A car the truck can hook: a price with its forbidden and VIP flags, its own
// follower on the road, a look chosen once from its price, an icon, a tap
// button, a crumple press and sounds. Towed, it keeps its place behind the
// car ahead each physics step; knocked off it is thrown by an impulse at the
// end of the frame; at the crusher it is moved by tweens, pressed and
// destroyed.
//
// Creation, in order: the icon, the follow routine, the look (VIP looks for
// VIP cars) with its outline colours and forbidden flag, then the chain
// length and gap from the look. Without a look the car keeps its own length
// and gap, has height 0, and cranes grip `visualTransform`. `redLight` shows
// exactly on VIP cars. Creation runs parent first, so a level that writes
// prices in its own creation call is seen by its cars' looks and icons.
//
// Choices and mends:
//  - `SetPrice` stores a negative price as 0, with a warning.
//  - A new `ConnectTo` (with or without a leader) and `Push` end a running
//    slide without completing it, so an old slide never lands late.
//  - The destroy after `ThrowOut` dies with the car.
//  - `TF` without a spline is 0.
//  - Unset references are skipped.
// The contact trigger (`Trigger`, on a child object: a knock-off switches
// that object off) is watched from the car's start: a collider carrying an
// `Obstacle` gives the crash sound, `OnCollide` and the crash particles; one
// tagged "Hummock" with its `Hummock` raises `OnEnterHummock`. The bump's own
// reaction (sound and clip) is `EnterHummock`, run by whoever handles it.
// A tap on a car at a fork is ignored once its stop point was activated
// while the truck is off the true way; otherwise the stop point's pause is
// set up for the car's way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"
#include "engine/tween/PathTween.h"
#include "game/foundation/Sound.h"
#include "game/levels/BaseTrigger.h"
#include "game/levels/StopBeforeSwitch.h"
#include "game/truck/CarButton.h"
#include "game/truck/CarIcon.h"
#include "game/truck/CarVisualModule.h"
#include "game/truck/ICraneTakable.h"
#include "game/truck/LocalPress.h"
#include "game/truck/PlayerCounter.h"

namespace towline {

class Obstacle;
class Hummock;

class CollectableCar : public engine::Behaviour, public ICraneTakable {
 public:
  using Behaviour::Behaviour;
  using Action = std::function<void()>;
  using SpeedSource = std::function<float()>;

  void Awake() override;
  void Start() override;

  // Values.
  int Price() const { return _isForbid ? 0 : _price; }
  bool IsForbid() const { return _isForbid; }
  bool IsRv() const { return _isRv; }
  float DamageCoast() const { return _damageCost; }
  bool Taken() const { return _taken; }
  float Length() const { return _length; }
  engine::Transform* _carBase() const { return CarBase.Get(); }
  float CurrentPos() const;
  float Height() const;
  float TF() const;
  CollectableCar* ConnectedCar() const { return _connectedCar.Get(); }
  bool AbleToMove() const { return _ableToMove; }

  // Price.
  void SetPrice(int newPrice);
  void SetRV(bool isRv) { _isRv = isRv; }
  void SetSplineForTFCalcelation(engine::Spline* spline) { _currentSpline = spline; }
  void RemovePrice(int count, bool playAnim);
  void AddPrice(int count);

  // Chain.
  virtual void Init(engine::Spline* spline, SpeedSource speed);
  void ConnectTo(CollectableCar* car, bool connectionCarIsHead);
  void SetSpline(engine::Spline* spline, bool setNearestPosition);
  void SetActiveSpline(bool active);
  void SetActiveTrigger(bool active);
  void ResetLocalPos();
  void SetRotation(bool inStack);
  void AddCarAnimation(engine::Transform* defaultCarsParent);
  void AddOffsetFromConnectedCar(float value, float duration, Action onComplete);
  void Push(const engine::Vector3& direction, float rotateMultiplicator);
  void ResetOnColliderEvent();

  // Crusher.
  void StopMove();
  void MoveDirection(const engine::Vector3& direction, float speed, engine::Ease ease,
                     Action onEndMove);
  void MoveToPath(const engine::TweenPath& tweenPath, float speed, Action onEndMove);
  void SetActiveDeformableState(bool isActive);
  void RemoveConstrainsDeformables();
  void ThrowOut();
  void DeformCar(float percent);

  // Other.
  void EnableHighlight(bool enable);
  void SetUnlimitedCapacityRvAvaible(bool avaible);
  void ShowRvForUnlimitedCapacity();
  // The car's contact met an obstacle on `collider`: crash sound, OnCollide,
  // crash particles at the collider's bounds nearest the car.
  void EnterObstacle(Obstacle& obstacle, const engine::Collider& collider);
  void EnterHummock(Hummock& hummock);
  void GenerateCarSkin();
  void DestroyCreatedCarSkin();
  engine::Transform* GetTransform() override { return visualTransform.Get(); }
  engine::Transform* GetTakePoint() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_price", _price);
    v.Field("_isForbid", _isForbid);
    v.Field("_damageCost", _damageCost);
    v.Field("Controller", Controller);
    v.Field("_visualModule", _visualModule);
    v.Field("_length", _length);
    v.Field("OffsetFromConnectedCar", OffsetFromConnectedCar);
    v.Field("Trigger", Trigger);
    v.Field("CarBase", CarBase);
    v.Field("GenerateSkinOnStart", GenerateSkinOnStart);
    v.Field("SelfRigidbody", SelfRigidbody);
    v.Field("_selfTrigger", _selfTrigger);
    v.Field("_carIcon", _carIcon);
    v.Field("CarPivot", CarPivot);
    v.Field("_selfAnimation", _selfAnimation);
    v.Field("_angleInStack", _angleInStack);
    v.Field("_connectCarDuration", _connectCarDuration);
    v.Field("deactivateOnCollect", deactivateOnCollect);
    v.Field("_damageCoast", _damageCoast);
    v.Field("_localPress", _localPress);
    v.Field("_crashSound", _crashSound);
    v.Field("enterHummockSound", enterHummockSound);
    v.Field("_isRv", _isRv);
    v.Field("redLight", redLight);
    v.Field("destroyAfterPressingDelay", destroyAfterPressingDelay);
    v.Field("visualTransform", visualTransform);
    v.Field("carButton", carButton);
    v.Field("stopBeforeSwitch", stopBeforeSwitch);
    v.Field("carOnTruePath", carOnTruePath);
  }

  int _price = 0;
  bool _isForbid = false;
  float _damageCost = 0.1f;
  engine::Ref<engine::SplineFollower> Controller;
  engine::Ref<CarVisualModule> _visualModule;
  float _length = 0.01f;
  float OffsetFromConnectedCar = 0.0f;
  engine::Ref<BaseTrigger> Trigger;
  engine::Ref<engine::Transform> CarBase;
  bool GenerateSkinOnStart = true;
  engine::Ref<engine::RigidBody> SelfRigidbody;
  engine::Ref<engine::Collider> _selfTrigger;
  engine::Ref<CarIcon> _carIcon;
  engine::Ref<engine::Transform> CarPivot;
  engine::Ref<engine::Animation> _selfAnimation;
  float _angleInStack = -30.0f;
  float _connectCarDuration = 0.5f;
  std::vector<engine::Ref<engine::GameObject>> deactivateOnCollect;
  engine::Ref<towline::DamageCoast> _damageCoast;
  engine::Ref<LocalPress> _localPress;
  SoundModule _crashSound;
  SoundModule enterHummockSound;
  bool _isRv = false;
  engine::Ref<engine::GameObject> redLight;
  float destroyAfterPressingDelay = 2.0f;
  engine::Ref<engine::Transform> visualTransform;
  engine::Ref<CarButton> carButton;
  engine::Ref<StopBeforeSwitch> stopBeforeSwitch;
  bool carOnTruePath = true;

  engine::Event<Hummock&> OnEnterHummock;
  engine::Event<Obstacle&> OnCollide;
  engine::Event<> OnWatchUnlimitedCapacityRV;
  engine::Event<int> OnChangePrice;
  engine::Event<> OnClick;

 protected:
  void ChangePrice(int count) { OnChangePrice.Invoke(count); }
  void InvokeOnChangePrice(int moneyAmount) { OnChangePrice.Invoke(moneyAmount); }

 private:
  void OnContact(engine::Collider& other);
  void OnCarClick();
  engine::Routine CorrectPositionRoutine();
  engine::Routine AddForceRoutine(engine::Vector3 direction, float rotateMultiplicator);
  float TargetBehind(const CollectableCar& leader) const;
  void UpdateCarIcon();
  void UpdateLengthAndOffset();
  void KillSlide();
  CarSkin* Skin() const;

  bool _taken = false;
  engine::Ref<CollectableCar> _connectedCar;
  bool _ableToMove = false;
  engine::RoutineHandle _correctPositionRoutine;
  SpeedSource _speed;
  engine::Ref<engine::Spline> _currentSpline;
  engine::Tweener<float> _connectTween;
};

}  // namespace towline
