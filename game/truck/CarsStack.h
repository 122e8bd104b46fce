// The towed stack: the chain of hooked cars, tail first, with its capacity,
// its VIP front group and the counter over the truck. The stack is itself a
// car, the head of the chain. In carrier mode the newest car rides on the
// truck at the holder point and the older cars are towed behind it; in tow
// mode every car is towed and the stack object is listed as the front.
//
// Hooking, knocking off and the contact rules keep these orders:
//  - Connecting: the car's spline and speed, follower off, price relay, then
//    the carrier or towed placement, hook animation, counter, `OnAddCar`,
//    the VIP group, then the car behind the new one slides up behind it.
//  - Knocking off: tail, front (in carrier mode the car behind takes the
//    carrier) or middle (the car behind slides up to the car ahead); the car
//    is pushed at the end of the frame.
//  - Side contact: the front car (and with `All` every car behind it) is
//    knocked off; front contact: the front car (with `All` every car) loses
//    the front rules' fraction and is dented; a towed car's contact knocks it
//    (and with `All` every car behind it) off; a towed car crossing a bump
//    loses the bump's fraction. Each sends one "crash" event. Then the
//    obstacle may crash, then it is hit.
//
// Choices and mends:
//  - `OnRemoveCar` is raised only for a listed car, after its removal, with
//    the `CollectedCars` count left (2 for one of three, in both modes).
//  - A knocked-off car no longer relays its price changes to the stack.
//  - Walks over the cars skip entries already destroyed; `CollectedCars`
//    holds only live cars. A car without a look counts height 0.
//  - `AddCar` of a car already listed, or of a VIP car whose video is in
//    progress, does nothing. A video that ends after the car's destruction
//    or after `DestroyCars` connects nothing and raises nothing.
//  - `SetSettings` with cars listed drops the destroyed ones as lost
//    (`OnRemoveCar`, after the re-seat) and re-seats the live ones in the new
//    mode, ordinary cars tail first and then the VIP cars in joining order,
//    as hooking them again would place them, without hook animation, video
//    or `OnAddCar`; the counter is redrawn once, without animation.
//  - A contact ends the level only when the stack was empty as it met the
//    obstacle (a stack emptied by that contact's knock-off goes on).
//  - The "crash" values are those of the rules: the computed loss also for a
//    VIP front car, the hit car's price for a towed car's contact.
//  - The truck is not built yet: `Init` takes its speed as a float source.
//  - Hooks, losses and contacts are traced ("car_hooked", "car_lost",
//    "obstacle"; docs/trace.md). A contact's traced value is the money that
//    actually left the cars, where the "crash" event carries the rules'
//    figure (a VIP car's computed loss, the hit car's price).
//
// Sections of CarsStack.cpp: set-up and modes, hooking, knocking off,
// counter; CarsStackContacts.cpp: prices and contacts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Operations.h"
#include "engine/tween/Tween.h"
#include "game/truck/CollectableCar.h"
#include "game/truck/MechanicType.h"
#include "game/truck/PlayerCounter.h"

namespace towline {

class TriggerModule;
class Obstacle;
class Hummock;
class CollisionSettings;
class PlayerCollisionSettings;

// A truck skin's stack settings.
struct StackSettings {
  bool canTakeOnCar = false;
  engine::Ref<engine::Transform> holderPoint;
  float length = 5.0f;

  template <class V>
  void Visit(V& v) {
    v.Field("canTakeOnCar", canTakeOnCar);
    v.Field("holderPoint", holderPoint);
    v.Field("length", length);
  }
};

// The towed-car count over the truck: "count/max", empty while unlimited,
// the localised "full" text once the count reaches the maximum.
class StackCounter : public PlayerCounter {
 public:
  // Fetches `fullString` from the services' strings.
  explicit StackCounter(engine::GameObject& owner);

  static constexpr const char* kFullAnimation = "CounterTextEndless";

  void UpdateCounter(bool isUnlimited, bool showCounter);
  void SetCount(int count, bool isUnlimited, bool showCounter);
  void SetMaxCount(int maxCount, bool isUnlimited, bool showCounter);
  void DeactivateText();
  // Tweens the local height to `heightAdd + heightMult x carHeight` in 0.3 s.
  void SetHeight(float carHeight);
  int Count() const { return _count; }
  int MaxCount() const { return _maxCount; }

  template <class V>
  void Visit(V& v) {
    PlayerCounter::Visit(v);
    v.Field("heightMult", heightMult);
    v.Field("heightAdd", heightAdd);
    v.Field("textObjects", textObjects);
  }

  float heightMult = 1.0f;
  float heightAdd = 0.0f;
  std::vector<engine::Ref<engine::GameObject>> textObjects;
  std::string fullString;

 private:
  int _count = 0;
  int _maxCount = 0;
  engine::Tweener<float> _heightTween;
};

class CarsStack : public CollectableCar {
 public:
  using CollectableCar::CollectableCar;
  using CollectableCar::Init;
  using LevelSource = std::function<int()>;
  using CarList = std::vector<engine::Ref<CollectableCar>>;

  static constexpr const char* kVipAd = "reward_vip_pickup";
  static constexpr float kCounterHeightDuration = 0.3f;

  // The stack's own start does nothing: the car's start steps do not run.
  void Start() override {}

  // Values.
  int MaxCapacity() const { return _maxCount; }
  bool IsFull() const;
  // The live towed cars, tail first, without the stack object; a new list.
  CarList CollectedCars() const;
  // The chain and the front group as they stand (tests and diagnostics).
  const CarList& CollectedList() const { return _collectedCars; }
  const CarList& CarsRV() const { return _carsRV; }
  StackCounter* CurrentCounter() const { return _stackCounter.Get(); }
  bool IsBonusMechanic() const { return _isBonusMechanic; }
  bool CanTakeOnCar() const { return _canTakeOnCar; }
  engine::Transform* HolderPoint() const;

  // Set-up.
  void Init(SpeedSource owner, TriggerModule* sideTriggerModule, TriggerModule* frontTriggerModule,
            LevelSource currentLevelNumber, bool useCrane);
  void SetSettings(const StackSettings& stackSettings);
  void SetMechanicType(MechanicType mechanicType, bool showStackCounter);
  void SetDefaultCarsParent(engine::Transform* parent) { _defaultCarsParent = parent; }

  // Chain.
  void AddCar(CollectableCar& carToAdd, bool isPlayCarAnimation, Action onAdd);
  void SetSpline(engine::Spline* spline);
  int RemoveCar(CollectableCar& carToRemove, const engine::Vector3& pushDirection);
  int RemoveAllCarsAfterCar(CollectableCar& carToRemove, const engine::Vector3& pushDirection,
                            const engine::Vector3& pushDirectionForFirst);
  void DestroyCars(bool showStackCounter);

  // Counter and capacity.
  void UpdateCounter(bool updateVisual);
  void SetMaxCapacity(int newMaxCapacity, bool updateVisual);
  void SetUnlimited(bool unlimited) { Unlimited = unlimited; }

  // Prices (each loss by the single-precision fraction rule).
  int LosePercentFirstCarPrice(float percent);
  int LosePercentAllCarsPrice(float percent, bool isDeform);
  void LostFisrtCarPrice(int priceLost, bool playAnim);

  template <class V>
  void Visit(V& v) {
    CollectableCar::Visit(v);
    v.Field("CraneEndPoint", CraneEndPoint);
    v.Field("_counterGroup", _counterGroup);
    v.Field("_maxCount", _maxCount);
    v.Field("_rotateMultiplicator", _rotateMultiplicator);
    v.Field("_defaultCarsParent", _defaultCarsParent);
    v.Field("PointOnCarrier", PointOnCarrier);
    v.Field("OnAddRvCarEvent", OnAddRvCarEvent);
    v.Field("Unlimited", Unlimited);
    v.Field("_useCrane", _useCrane);
    v.Field("_canTakeOnCar", _canTakeOnCar);
  }

  engine::Ref<engine::Transform> CraneEndPoint;
  PlayerCounterGroup<StackCounter> _counterGroup;
  int _maxCount = 10;
  float _rotateMultiplicator = 360.0f;
  engine::Ref<engine::Transform> _defaultCarsParent;
  engine::Ref<engine::Transform> PointOnCarrier;
  engine::EventList OnAddRvCarEvent;
  bool Unlimited = false;
  bool _useCrane = false;
  bool _canTakeOnCar = false;

  engine::Event<> OnGameOver;
  engine::Event<CollectableCar&, int> OnAddCar;
  engine::Event<CollectableCar&, int> OnRemoveCar;
  engine::Event<> OnAddRvCar;

 private:
  // ---- chain (CarsStack.cpp) ----
  int Count() const;
  int IndexOf(const CollectableCar& car) const;
  CollectableCar* FrontCar() const;
  engine::Spline* StackSpline() const;
  void SetupNotCanTakeOnCar();
  void RequestVipVideo(CollectableCar& car, bool isPlayCarAnimation, Action onAdd);
  void ConnectCarToStack(CollectableCar& newCar, bool isPlayCarAnimation);
  void Seat(CollectableCar& car, bool reseat);
  void SeatOnCarrier(CollectableCar& car, bool reseat);
  void SeatTowed(CollectableCar& car);
  void JoinFrontGroup(CollectableCar& car);
  void Relink(const CollectableCar& newCar);
  void MoveToHolder(CollectableCar& car);
  void SubscribeContacts(CollectableCar& car);
  void TakeCarrier(CollectableCar& car);
  void DropFromChain(CollectableCar& car, const engine::Vector3& pushDirection);
  void RemoveCarAtIndex(int index);
  CarList ReseatOrder() const;
  void SetCounterHeight(const CollectableCar& car);
  void ReportLost(const CollectableCar& car, const char* reason);

  // ---- contacts (CarsStackContacts.cpp) ----
  int LosePercentCarPrice(CollectableCar& car, float percent, bool isDeform);
  void SideContact(Obstacle& obstacle);
  void FrontContact(Obstacle& obstacle);
  void EnterCarToObstacle(Obstacle& obstacle, CollectableCar& car);
  void EnterCarToHummock(Hummock& hummock, CollectableCar& car);
  // Game over on an empty stack (whether raised), then the obstacle's crash
  // and hit.
  bool EndContact(Obstacle& obstacle, const PlayerCollisionSettings& rules, bool wasEmpty);
  void CrashAndHit(Obstacle& obstacle, const CollisionSettings& rules,
                   const engine::Vector3& direction);
  void SendCrash(const char* type, const std::optional<std::string>& obstacle, int moneyLost);
  // The trace of one contact: what the rules did and the money it cost.
  void ReportContact(const std::string& kind, const char* effect, int value, const char* contact,
                     bool crashed);
  int TotalPrice() const;

  CarList _collectedCars;
  CarList _carsRV;
  engine::Ref<StackCounter> _stackCounter;
  bool _isBonusMechanic = false;
  LevelSource CurrentLevelNum;
  SpeedSource _owner;
  int _generation = 0;               // raised by DestroyCars: older videos connect nothing
  const char* _lossReason = "side";  // the trace's reason for the next knock-off
};

}  // namespace towline
