/*
 * Builds, reorders and breaks up the chain of towed cars, and keeps the counter in step with it.
 * Two lists are shared by nearly every method: `_collectedCars` holds the chain tail first, and
 * `_carsRV` holds the cars at its front end, plus the stack object itself in tow mode. A new car
 * goes from `AddCar` (by way of a reward video for most VIP cars) to `ConnectCarToStack`, which
 * seats it, lists it, adds a VIP car to the front group and then relinks the car behind.
 * `SetSettings` runs the same seating steps over the whole chain, and `RemoveCar` undoes them for
 * one car.
 */
#include "game/truck/CarsStack.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/services/Localization.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/foundation/AdController.h"
#include "game/foundation/LocalisationKeys.h"
#include "game/foundation/RunEvents.h"
#include "game/truck/CollectebleTruck.h"
#include "game/truck/ObjectSwitch.h"
#include "game/truck/TriggerModule.h"

namespace towline {

// ---- StackCounter ----

StackCounter::StackCounter(engine::GameObject& owner) : PlayerCounter(owner) {
  fullString = Ctx().Get<engine::Localization>().Get(LocalisationKeys::Gameplay_Full);
}

// The unlimited flag wins over the numbers. Otherwise 3 of 10 shows "3/10", while 10 of 10 shows
// the full text with its animation. So does 11 of 10, which can happen because VIP cars are exempt
// from the limit, and so does a maximum of 0.
void StackCounter::UpdateCounter(bool isUnlimited, bool showCounter) {
  if (isUnlimited) {
    SetText("", showCounter);
  } else if (_count < _maxCount) {
    SetText(std::to_string(_count) + "/" + std::to_string(_maxCount), showCounter);
  } else {
    SetTextWithNameAnim(fullString, kFullAnimation, showCounter);
  }
}

void StackCounter::SetCount(int count, bool isUnlimited, bool showCounter) {
  _count = count;
  UpdateCounter(isUnlimited, showCounter);
}

void StackCounter::SetMaxCount(int maxCount, bool isUnlimited, bool showCounter) {
  _maxCount = maxCount;
  UpdateCounter(isUnlimited, showCounter);
}

void StackCounter::DeactivateText() { SetActiveIfSet(textObjects, false); }

void StackCounter::SetHeight(float carHeight) {
  // The running tween is stopped first, so that two tweens do not drive the same local y when cars
  // change in quick succession. With the default factors a car 1.5 high puts the counter at 1.5.
  _heightTween.Kill();
  _heightTween = engine::DOLocalMoveY(transform(), heightAdd + heightMult * carHeight,
                                      CarsStack::kCounterHeightDuration);
}

// ---- set-up and modes ----

void CarsStack::Init(SpeedSource owner, TriggerModule* sideTriggerModule,
                     TriggerModule* frontTriggerModule, LevelSource currentLevelNumber,
                     bool useCrane) {
  _owner = std::move(owner);
  _useCrane = useCrane;
  CurrentLevelNum = std::move(currentLevelNumber);
  // Either trigger module may be null; contacts on that side are then not handled.
  if (sideTriggerModule != nullptr) {
    sideTriggerModule->OnEnterObstacle.Add(*this, [this](Obstacle& o) { SideContact(o); });
  }
  if (frontTriggerModule != nullptr) {
    frontTriggerModule->OnEnterObstacle.Add(*this, [this](Obstacle& o) { FrontContact(o); });
  }
}

// The holder point and mode are stored first because the seating below reads both. Entries whose
// object is gone are dropped silently, while cars marked destroyed are reported as lost.
void CarsStack::SetSettings(const StackSettings& stackSettings) {
  PointOnCarrier = stackSettings.holderPoint;
  _canTakeOnCar = stackSettings.canTakeOnCar;
  _length = stackSettings.length;
  // The order must be taken before the lists are cleared. The clearing in turn must come before
  // `SetupNotCanTakeOnCar`, which in tow mode returns early while the front group still has
  // entries.
  const CarList order = ReseatOrder();
  _collectedCars.clear();
  _carsRV.clear();
  SetupNotCanTakeOnCar();
  std::vector<CollectableCar*> lost;
  for (const auto& ref : order) {
    CollectableCar* car = ref.Get();
    if (car == nullptr) continue;
    if (car->IsDestroyed()) {
      lost.push_back(car);
      continue;
    }
    car->SetActiveSpline(false);
    Seat(*car, true);
    JoinFrontGroup(*car);
    Relink(*car);
  }
  // Reported after the loop, so that the count given to listeners already covers all the re-seated
  // cars.
  for (CollectableCar* car : lost) {
    OnRemoveCar.Invoke(*car, Count());
    ReportLost(*car, "skin");
  }
  if (!order.empty()) UpdateCounter(false);
}

// Ordinary cars tail first, then the VIP cars in the order they joined.
CarsStack::CarList CarsStack::ReseatOrder() const {
  CarList order;
  // The front group fills the end of the chain, so the rest is ordinary. For A, B, V, stack with
  // the group stack, V this is 4 - 2 = 2: A and B, then V, with the stack object left out. The
  // `min` keeps the unsigned subtraction from wrapping.
  const std::size_t ordinary =
      _collectedCars.size() - std::min(_collectedCars.size(), _carsRV.size());
  for (std::size_t i = 0; i < ordinary; ++i) order.push_back(_collectedCars[i]);
  for (const auto& car : _carsRV) {
    if (car.Get() != this) order.push_back(car);
  }
  return order;
}

// Sets the empty-chain state for the current mode: carrier mode starts with both lists empty, tow
// mode with the stack object in both, so that the first car has something to connect to. In
// carrier mode a call discards whatever is listed.
void CarsStack::SetupNotCanTakeOnCar() {
  if (_canTakeOnCar) {
    _collectedCars.clear();
    _carsRV.clear();
    return;
  }
  if (!_carsRV.empty()) return;
  _carsRV.emplace_back(this);
  _collectedCars.emplace_back(this);
}

void CarsStack::SetMechanicType(MechanicType mechanicType, bool showStackCounter) {
  // The old counter's text is hidden before the reference moves on, since nothing here could reach
  // it afterwards.
  if (StackCounter* old = _stackCounter.Get()) old->DeactivateText();
  _isBonusMechanic =
      mechanicType == MechanicType::Bonus || mechanicType == MechanicType::MoneyShower;
  _stackCounter = _counterGroup.GetCurrentCounter(mechanicType);
  if (StackCounter* counter = _stackCounter.Get()) {
    counter->SetMaxCount(_maxCount, Unlimited, showStackCounter);
  }
}

engine::Transform* CarsStack::HolderPoint() const {
  return _useCrane ? CraneEndPoint.Get() : PointOnCarrier.Get();
}

engine::Spline* CarsStack::StackSpline() const {
  return Controller ? Controller->spline.Get() : nullptr;
}

// ---- values ----

CarsStack::CarList CarsStack::CollectedCars() const {
  CarList cars;
  for (const auto& car : _collectedCars) {
    if (car.IsAlive() && car.Get() != this) cars.push_back(car);
  }
  return cars;
}

// Leaves out dead entries and the stack object, so it can be smaller than `_collectedCars.size()`.
// Capacity uses this number; chain positions must use the raw size.
int CarsStack::Count() const {
  return static_cast<int>(std::count_if(
      _collectedCars.begin(), _collectedCars.end(),
      [this](const engine::Ref<CollectableCar>& c) { return c.IsAlive() && c.Get() != this; }));
}

bool CarsStack::IsFull() const { return Count() >= _maxCount && !_isBonusMechanic && !Unlimited; }

// The result is a position in the raw list, dead entries and stack object included, so that
// `RemoveCar` can use the slots beside it as neighbours. It is -1 for a car not in the chain.
int CarsStack::IndexOf(const CollectableCar& car) const {
  for (std::size_t i = 0; i < _collectedCars.size(); ++i) {
    if (_collectedCars[i].Get() == &car) return static_cast<int>(i);
  }
  return -1;
}

// Searches from the list's end because the chain is stored tail first. In tow mode the last entry
// is the stack object, which is skipped; null means no live car is hooked.
CollectableCar* CarsStack::FrontCar() const {
  for (auto it = _collectedCars.rbegin(); it != _collectedCars.rend(); ++it) {
    if (it->IsAlive() && it->Get() != this) return it->Get();
  }
  return nullptr;
}

// ---- hooking ----

void CarsStack::AddCar(CollectableCar& carToAdd, bool isPlayCarAnimation, Action onAdd) {
  if (&carToAdd == this || IndexOf(carToAdd) >= 0) return;
  // VIP cars pass even when the stack is full. A refused car leaves the chain as it is, but the
  // counter is redrawn, and `onAdd` is not called.
  if (Count() >= _maxCount && !_isBonusMechanic && !Unlimited && !carToAdd.IsRv()) {
    UpdateCounter(true);
    return;
  }
  // A VIP car that is a `PlayerBody` joins at once, without a video.
  if (!carToAdd.IsRv() || dynamic_cast<PlayerBody*>(&carToAdd) != nullptr) {
    ConnectCarToStack(carToAdd, isPlayCarAnimation);
    if (onAdd) onAdd();
    return;
  }
  RequestVipVideo(carToAdd, isPlayCarAnimation, std::move(onAdd));
}

void CarsStack::RequestVipVideo(CollectableCar& car, bool isPlayCarAnimation, Action onAdd) {
  AdController* ads = AdController::Instance(Ctx());
  if (ads == nullptr) {
    Ctx().log().Warning("CarsStack: no ads front, so the VIP car " + car.gameObject().name() +
                        " does not join");
    return;
  }
  if (ads->RewardInProcess(kVipAd)) return;  // a video under way: this car waits for none
  engine::Ref<CollectableCar> ref(car);
  // The chain can change while the video runs. The callback therefore holds a reference instead of
  // a pointer, and compares this number with the current one to notice a `DestroyCars` in between.
  const int generation = _generation;
  ads->RewardAd(
      kVipAd,
      [this, ref, generation, isPlayCarAnimation, onAdd = std::move(onAdd)] {
        CollectableCar* joining = ref.Get();
        if (joining == nullptr || !joining->IsAlive() || generation != _generation ||
            IndexOf(*joining) >= 0) {
          return;
        }
        OnAddRvCarEvent.Invoke(Ctx());
        OnAddRvCar.Invoke();
        ConnectCarToStack(*joining, isPlayCarAnimation);
        if (onAdd) onAdd();
      },
      {}, this);
}

// Listeners of `OnAddCar` see the new car seated and counted, but a VIP car is not yet in the
// front group and the car behind is not yet linked to it.
void CarsStack::ConnectCarToStack(CollectableCar& newCar, bool isPlayCarAnimation) {
  newCar.Init(StackSpline(), _owner);
  newCar.SetActiveSpline(false);
  newCar.OnChangePrice.Add(*this, [this](int delta) { ChangePrice(delta); });
  Seat(newCar, false);
  if (isPlayCarAnimation) newCar.AddCarAnimation(_defaultCarsParent.Get());
  UpdateCounter(true);
  OnAddCar.Invoke(newCar, Count());
  RunEvents::Report(*this, "car_hooked",
                    {{"car", newCar.name()}, {"price", newCar.Price()}, {"count", Count()}});
  // Must follow `Seat` and precede `Relink`: seating needs the group without the new car, or a VIP
  // car would be connected to itself, while relinking needs it included.
  JoinFrontGroup(newCar);
  Relink(newCar);
}

void CarsStack::Seat(CollectableCar& car, bool reseat) {
  if (_carsRV.empty() && !_canTakeOnCar) SetupNotCanTakeOnCar();  // hooked before any set-up
  // The carrier is free for a new car only while no VIP car is in front. Since `RemoveCar` refuses
  // VIP cars, later cars are towed behind it even in carrier mode.
  if (_carsRV.empty() && _canTakeOnCar) {
    SeatOnCarrier(car, reseat);
  } else {
    SeatTowed(car);
  }
}

// The new car goes to the end of the list and becomes the front. The car that held the place
// before stays at the holder until `Relink` puts it in tow.
void CarsStack::SeatOnCarrier(CollectableCar& car, bool reseat) {
  car.ConnectTo(this, true);
  SetCounterHeight(car);
  MoveToHolder(car);
  car.SetActiveTrigger(false);
  _collectedCars.emplace_back(car);
  if (reseat) car.SetRotation(false);  // a towed car keeps no tilt on the carrier
  car.ResetLocalPos();
}

void CarsStack::SeatTowed(CollectableCar& car) {
  // The last car to join the front group is the rearmost of it, so the new car hangs behind that
  // one.
  car.ConnectTo(_carsRV.back().Get(), true);
  car.transform().SetParent(_defaultCarsParent.Get());
  car.SetActiveTrigger(true);
  car.SetRotation(true);
  // Old handlers are removed first, so that a re-seated car does not report each contact twice.
  car.OnCollide.RemoveOwner(*this);
  car.OnEnterHummock.RemoveOwner(*this);
  SubscribeContacts(car);
  car.SetActiveSpline(true);
  // Inserts just behind the front group. With A, V, stack and a group of two, the index is 3 - 2 =
  // 1, giving A, new, V, stack.
  const auto at = static_cast<std::ptrdiff_t>(_collectedCars.size() - _carsRV.size());
  _collectedCars.insert(_collectedCars.begin() + at, engine::Ref<CollectableCar>(car));
}

void CarsStack::JoinFrontGroup(CollectableCar& car) {
  if (!car.IsRv()) return;
  const bool listed = std::any_of(_carsRV.begin(), _carsRV.end(),
                                  [&car](const auto& c) { return c.Get() == &car; });
  if (!listed) _carsRV.emplace_back(car);
}

// The car directly behind the new one slides up behind the car ahead of it.
void CarsStack::Relink(const CollectableCar& newCar) {
  const int count = static_cast<int>(_collectedCars.size());
  const int front = static_cast<int>(_carsRV.size());
  const int ordinary = static_cast<int>(std::count_if(
      _collectedCars.begin(), _collectedCars.end(), [this](const engine::Ref<CollectableCar>& c) {
        return c.Get() == this || c.Get() == nullptr || !c->IsRv();
      }));
  // Nothing to link when there is no ordinary entry, or when the only one is the whole chain.
  if (ordinary < 1 || (ordinary == 1 && count < 2)) return;
  const int k = ordinary == 1 || newCar.IsRv() ? 1 : 0;
  // Finds the car behind the new one. A, B in carrier mode gives 2 - 0 - 2 = 0, so A links to B.
  // A, V, stack with V new has a group of two, and k = 1 makes it 3 - 2 - 2 + 1 = 0, so A links to
  // V. The first car in tow mode gives -1 and is left as seated.
  const int index = count - front - 2 + k;
  if (index < 0 || index + 1 >= count) return;
  CollectableCar* car = _collectedCars[index].Get();
  CollectableCar* ahead = _collectedCars[index + 1].Get();
  if (car == nullptr || ahead == nullptr || car->IsDestroyed()) return;
  car->ResetLocalPos();
  car->SetActiveSpline(true);
  car->transform().SetParent(_defaultCarsParent.Get());
  car->ConnectTo(ahead, false);
  car->SetRotation(true);
  car->ResetOnColliderEvent();
  SubscribeContacts(*car);
  car->SetActiveTrigger(true);
}

void CarsStack::MoveToHolder(CollectableCar& car) {
  engine::Transform* holder = HolderPoint();
  if (holder == nullptr) return;
  car.transform().SetParent(holder);
  car.transform().SetPosition(holder->position());
}

void CarsStack::SubscribeContacts(CollectableCar& car) {
  // The handlers hold a reference, so a contact arriving after the car is gone does nothing.
  engine::Ref<CollectableCar> ref(car);
  car.OnCollide.Add(*this, [this, ref](Obstacle& obstacle) {
    if (CollectableCar* hit = ref.Get()) EnterCarToObstacle(obstacle, *hit);
  });
  car.OnEnterHummock.Add(*this, [this, ref](Hummock& hummock) {
    if (CollectableCar* hit = ref.Get()) EnterCarToHummock(hummock, *hit);
  });
}

void CarsStack::SetSpline(engine::Spline* spline) {
  for (const auto& car : CollectedCars()) car->SetSpline(spline, true);
}

// ---- knocking off ----

int CarsStack::RemoveCar(CollectableCar& carToRemove, const engine::Vector3& pushDirection) {
  if (carToRemove.IsRv() || &carToRemove == this) return 0;
  const int j = IndexOf(carToRemove);
  if (j < 0) return 0;
  carToRemove.ResetOnColliderEvent();
  carToRemove.OnChangePrice.RemoveOwner(*this);
  const int last = static_cast<int>(_collectedCars.size()) - 1;
  // Tested before the front case, so a lone car on the carrier drops as a tail and no car behind
  // it is looked up.
  if (j == 0) {
    DropFromChain(carToRemove, pushDirection);
  } else if (j == last) {
    if (_canTakeOnCar) {
      if (CollectableCar* next = _collectedCars[j - 1].Get()) TakeCarrier(*next);
    }
    DropFromChain(carToRemove, pushDirection);
  } else {
    carToRemove.SetActiveSpline(false);
    carToRemove.ConnectTo(nullptr, false);
    CollectableCar* behind = _collectedCars[j - 1].Get();
    CollectableCar* ahead = _collectedCars[j + 1].Get();
    // In tow mode the car ahead may be the stack object: removing B from A, B, stack connects A to
    // the stack.
    if (behind != nullptr && ahead != nullptr) behind->ConnectTo(ahead, false);
    carToRemove.Push(pushDirection, _rotateMultiplicator);
  }
  const int price = carToRemove.Price();
  RemoveCarAtIndex(j);
  OnRemoveCar.Invoke(carToRemove, Count());
  ReportLost(carToRemove, _lossReason);
  UpdateCounter(true);
  return price;
}

void CarsStack::ReportLost(const CollectableCar& car, const char* reason) {
  RunEvents::Report(*this, "car_lost",
                    {{"car", car.name()}, {"reason", reason}, {"count", Count()}});
}

int CarsStack::RemoveAllCarsAfterCar(CollectableCar& carToRemove,
                                     const engine::Vector3& pushDirection,
                                     const engine::Vector3& pushDirectionForFirst) {
  const int a = IndexOf(carToRemove);
  if (a < 0) return 0;
  // A copy, because each `RemoveCar` erases from the list. Going from the hit car to the tail,
  // prices of 300, 200 and 100 return 600; a VIP car among them adds 0 and stays.
  const CarList cars(_collectedCars.begin(), _collectedCars.begin() + a + 1);
  int lost = 0;
  for (int i = a; i >= 0; --i) {
    CollectableCar* car = cars[static_cast<std::size_t>(i)].Get();
    if (car == nullptr || car->IsDestroyed()) continue;
    lost += RemoveCar(*car, i == a ? pushDirectionForFirst : pushDirection);
  }
  return lost;
}

// The car behind the knocked-off carrier car takes its place on the carrier.
void CarsStack::TakeCarrier(CollectableCar& car) {
  car.SetActiveSpline(false);
  car.ConnectTo(this, true);
  SetCounterHeight(car);
  if (car.Controller) car.Controller->SetSpline(StackSpline());
  MoveToHolder(car);
  car.SetRotation(false);
  car.ResetLocalPos();
  car.SetActiveTrigger(false);
}

void CarsStack::DropFromChain(CollectableCar& car, const engine::Vector3& pushDirection) {
  car.transform().SetParent(_defaultCarsParent.Get());
  car.SetActiveSpline(false);
  car.ConnectTo(nullptr, false);
  car.Push(pushDirection, _rotateMultiplicator);
}

void CarsStack::RemoveCarAtIndex(int index) {
  // Copied before the erase, which invalidates the slot while the front group still has to be
  // searched for the same car.
  const engine::Ref<CollectableCar> car = _collectedCars[static_cast<std::size_t>(index)];
  _collectedCars.erase(_collectedCars.begin() + index);
  std::erase_if(_carsRV, [&car](const engine::Ref<CollectableCar>& c) { return c == car; });
}

void CarsStack::DestroyCars(bool showStackCounter) {
  // Raised first, so that a reward video still running cannot hook its car to the emptied stack.
  // The cars go without `OnRemoveCar`, and tow mode gets the stack object listed again.
  ++_generation;
  for (const auto& car : CollectedCars()) Ctx().Destroy(car->gameObject());
  _collectedCars.clear();
  _carsRV.clear();
  SetupNotCanTakeOnCar();
  UpdateCounter(showStackCounter);
}

// ---- counter ----

void CarsStack::UpdateCounter(bool updateVisual) {
  if (StackCounter* counter = _stackCounter.Get())
    counter->SetCount(Count(), Unlimited, updateVisual);
}

void CarsStack::SetMaxCapacity(int newMaxCapacity, bool updateVisual) {
  _maxCount = newMaxCapacity;
  if (StackCounter* counter = _stackCounter.Get()) {
    counter->SetMaxCount(newMaxCapacity, Unlimited, updateVisual);
  }
  UpdateCounter(updateVisual);
}

void CarsStack::SetCounterHeight(const CollectableCar& car) {
  if (StackCounter* counter = _stackCounter.Get()) counter->SetHeight(car.Height());
}

}  // namespace towline
