// The truck's handlers of parked cars and of road objects.
#include <utility>

#include "engine/core/Context.h"
#include "engine/tween/PathTween.h"
#include "game/foundation/AnalyticsEvents.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/BarrierPassTrigger.h"
#include "game/levels/GiftBox.h"
#include "game/levels/Obstacle.h"
#include "game/levels/PauseAutoMoveTrigger.h"
#include "game/levels/SwitchPathTrigger.h"
#include "game/levels/TutorialCar.h"
#include "game/levels/Yardstick.h"
#include "game/truck/PlayerController.h"

namespace towline {

// ---- parked cars ----

CollectableCar* PlayerController::LastEnteredCar() const {
  // A freed car's handle tests false and is passed over, so null means either that no car was
  // entered or that the entered car is gone.
  for (auto it = EnteredCars.rbegin(); it != EnteredCars.rend(); ++it) {
    if (*it) return it->Get();
  }
  return nullptr;
}

std::size_t PlayerController::EnteredCount() const {
  std::size_t n = 0;
  // Counts living cars only. A freed car's handle may stay in the list until the next enter or
  // exit clears it, but adds 0.
  for (const auto& car : EnteredCars) n += car ? 1 : 0;
  return n;
}

void PlayerController::EnterCollectableCar(CollectableCar& car) {
  // The old highlights go off before the new one comes on. OnStandstill can enter a car that is
  // already in the list, and the reverse order would leave that car unlit.
  for (const auto& entered : EnteredCars) {
    if (entered) entered->EnableHighlight(false);
  }
  EnteredCars.clear();
  car.EnableHighlight(true);
  EnteredCars.emplace_back(&car);
  // Reaching its target is what ends an automatic drive; entering another car on the way leaves it
  // running.
  if (&car == _currentAutoMoveTarget.Get()) _moveModule.StopAutoMove();
  CarsStack* stack = _carsStack.Get();
  // The unlimited-capacity offer is for an ordinary car that a full stack would refuse. Forbidden
  // cars and Rv cars do not get it.
  if (!car.IsForbid() && !car.IsRv() && stack != nullptr && stack->IsFull()) {
    car.SetUnlimitedCapacityRvAvaible(true);
    engine::Ref<CollectableCar> watched(&car);
    car.OnWatchUnlimitedCapacityRV.Add(*this, [this, watched] { OnWatchUnlimited(watched); });
  }
  StartAddCarFillProgress(car);
}

void PlayerController::MakeStackUnlimited() {
  if (CarsStack* stack = _carsStack.Get()) {
    stack->SetUnlimited(true);
    stack->UpdateCounter(true);
  }
}

void PlayerController::OnWatchUnlimited(const engine::Ref<CollectableCar>& car) {
  // Comes before the ring is restarted, because StartAddCarFillProgress asks the stack whether it
  // is full and must see the new setting.
  MakeStackUnlimited();
  // A car left behind keeps its place on the road.
  if (car && car.Get() == LastEnteredCar()) StartAddCarFillProgress(*car);
}

void PlayerController::StartAddCarFillProgress(CollectableCar& car) {
  const CarsStack* stack = _carsStack.Get();
  // An Rv car is not held back by a full stack. At 5 of 5 it still gets isFull as false, and once
  // taken as the sixth car, OnAddRvCar raises the capacity to 6.
  const bool isFull = stack != nullptr && stack->IsFull() && !car.IsRv();
  PlayerProgress* ring = _playerProgress.Get();
  // With a crane or without a ring, entering a car only highlights it and may show the offer; no
  // take starts from here.
  if (useLiftingCrane || ring == nullptr) return;
  engine::Ref<CollectableCar> target(&car);
  // The ring calls back later, when the car may have gone with its level, so the end step holds a
  // weak handle and tests it.
  ring->FillProgress([this] { OnStartTake(); },
                     [this, target] {
                       if (target) OnEndTake(*target);
                     },
                     &car, !car.IsForbid(), isFull);
}

void PlayerController::OnStartTake() {
  // Ends a loop left over from an earlier start, so that a restarted ring begins its sound afresh.
  PickingCarSound.Stop();
  PickingCarSound.PlayFrequently(0.0f);
  StartPickingCarSound.PlayOnce();
}

void PlayerController::OnEndTake(CollectableCar& car) {
  engine::Ref<CollectableCar> taken(&car);
  AddToStack(car, true);
  // Adding to the stack runs callbacks that can free the car. The reference must not be used after
  // that unless the handle still finds it.
  if (!taken) return;
  car.EnableHighlight(false);
  PickingCarSound.Stop();
  (car.IsForbid() ? PickupFalseCarSound : PickupTrueCarSound).PlayOnce();
}

void PlayerController::AddToStack(CollectableCar& car, bool isOldTakeVersion) {
  CarsStack* stack = _carsStack.Get();
  if (stack == nullptr) return;
  engine::Ref<PlayerController> self(this);
  engine::Ref<CollectableCar> added(&car);
  // The stack decides when the car counts as added, so truck and car are both held weakly. If
  // either is gone by then, no money is paid and OnTakeCar is not raised.
  stack->AddCar(car, isOldTakeVersion, [self, added, isOldTakeVersion] {
    if (self && added) self->OnAdded(*added, isOldTakeVersion);
  });
}

void PlayerController::OnAdded(CollectableCar& car, bool isOldTakeVersion) {
  _visualModule.AddCarPS();
  // Only an old-version take settles money here. An ordinary car worth 40 adds 40 to the level
  // money, while a forbidden one adds nothing and costs the whole stack a percentage instead. Any
  // other take gives just the effect and the event.
  if (isOldTakeVersion) {
    if (!car.IsForbid()) {
      AddLocalMoneyCount(car.Price());
    } else if (CarsStack* stack = _carsStack.Get()) {
      stack->LosePercentAllCarsPrice(stack->DamageCoast(), false);
    }
  }
  OnTakeCar.Invoke();
}

// Does not touch EnteredCars, which lets OnDriveOff use it without forgetting the car.
// ExitCollectableCar removes the entry itself.
void PlayerController::LeaveCar(CollectableCar& car) {
  car.EnableHighlight(false);
  if (!useLiftingCrane) {
    if (PlayerProgress* ring = _playerProgress.Get())
      ring->EmptyProgress(&car, [this] { PickingCarSound.Stop(); });
  }
  const CarsStack* stack = _carsStack.Get();
  if (!car.IsForbid() && !car.IsRv() && stack != nullptr && stack->IsFull())
    car.SetUnlimitedCapacityRvAvaible(false);
}

void PlayerController::ExitCollectableCar(CollectableCar& car) {
  LeaveCar(car);
  // Also sweeps out handles of freed cars, so the list does not gather dead entries.
  std::erase_if(EnteredCars,
                [&car](const engine::Ref<CollectableCar>& c) { return !c || c.Get() == &car; });
}

void PlayerController::AutoMoveToCar(CollectableCar& collectableCar) {
  for (const CarCollectTriggerModule* t : {_leftCollectTrigger.Get(), _rightCollectTrigger.Get()}) {
    // StopAutoMove comes from the enter event. A car that has already been entered would raise no
    // new one, and the truck would drive on past it.
    if (t != nullptr && t->WasEnterCar(collectableCar)) return;
  }
  // Set before the drive starts, because EnterCollectableCar compares against it to know when to
  // stop.
  _currentAutoMoveTarget = &collectableCar;
  _moveModule.StartAutoMove();
}

// ---- road objects ----

void PlayerController::OnCrush(Obstacle&) {
  _crashSound.PlayOnce();
  // After the fly-back the barrier being paid starts its ring again from
  // empty, wherever the truck has landed: no exit comes during a fly-back.
  engine::Ref<PlayerController> self(this);
  FlyAway([self] {
    if (self) self->EnterBarrierPass(self->LastEnteredBarrier.Get());
  });
  OnTruckBump.Invoke();
  if (LastEnteredBarrier) {
    // EnterBarrierPass refuses to run while this flag is set, so it is cleared for the re-entry
    // after the flight. LastEnteredBarrier is kept on purpose: it tells that re-entry which
    // barrier to resume.
    _isEnterBarrierPass = false;
    if (PassBarrierProgress* ring = BarrierProgress.Get()) ring->EmptyProgress(true);
    PassPaySound.Stop();
  }
  if (InteractionWithNpsModule* passengers = PassengerModule()) passengers->CrashDialogue();
}

// ---- toll barriers and piles of cash ----

void PlayerController::EnterBarrierPass(BarrierPassTrigger* trigger) {
  // One barrier is paid at a time; another one entered meanwhile is ignored. Null comes from
  // OnCrush when no barrier was being paid.
  if (trigger == nullptr || _isEnterBarrierPass) return;
  engine::Ref<PlayerController> self(this);
  engine::Ref<BarrierPassTrigger> entered(trigger);
  // A barrier that deactivates under the truck may send no exit contact, so its own event ends the
  // pass.
  trigger->OnDeactivate.Add(*this, [self, entered] {
    if (self) self->ExitBarrierPass(entered.Get(), false);
  });
  _isEnterBarrierPass = true;
  if (PassBarrierProgress* ring = BarrierProgress.Get()) {
    ring->FillProgress([self, entered] {
      if (self && entered) self->OnFullBarrierRing(*entered);
    });
  }
  LastEnteredBarrier = entered;
  // Runs until the ring is full, the truck leaves or a crash interrupts; each of those paths stops
  // it.
  PassPaySound.PlayFrequently(0.0f);
}

void PlayerController::OnFullBarrierRing(BarrierPassTrigger& trigger) {
  engine::Ref<PlayerController> self(this);
  engine::Ref<BarrierPassTrigger> paid(&trigger);
  // TryOpen chooses among four answers: the first charges the toll, the second only plays the end
  // sound and frees the drive, the third halts the truck, and the fourth pays a reward into the
  // wallet.
  trigger.TryOpen(
      [self, paid](int price) {
        // The price is read again from the barrier while it exists; the number passed in serves
        // only when the barrier is gone.
        if (self) self->PayToll(paid ? paid->PassPrice() : price);
      },
      [self](int) {
        if (!self) return;
        self->PassEndPaySound.PlayOnce();
        self->AllowMove();
      },
      [self] {
        if (self) self->ForceStop();
      },
      [self](int reward) {
        if (self) self->AddGlobalMoneyCount(reward, true, 0.0f, "toll");
      });
  // The answers above can run game code that removes the truck, so it is tested before a member is
  // used.
  if (self) PassPaySound.Stop();
}

void PlayerController::PayToll(int price) {
  PassEndPaySound.PlayOnce();
  // The toll is taken from the value of a towed car and not from the wallet.
  if (CarsStack* stack = _carsStack.Get()) stack->LostFisrtCarPrice(price, false);
  AllowMove();
}

void PlayerController::ExitBarrierPass(BarrierPassTrigger* trigger, bool instantly) {
  if (trigger == nullptr || !_isEnterBarrierPass) return;
  if (trigger != LastEnteredBarrier.Get()) return;
  _isEnterBarrierPass = false;
  if (PassBarrierProgress* ring = BarrierProgress.Get()) ring->EmptyProgress(instantly);
  // Once cleared, a later crash finds no barrier to resume, and its fly-back ends without starting
  // a ring.
  LastEnteredBarrier = {};
  PassPaySound.Stop();
}

void PlayerController::EnterPileOfCash(PileOfCashTrigger* trigger) {
  if (trigger == nullptr) return;
  // The truck is held for as long as the offer is open. Either of the first two callbacks lets it
  // go; the reward callback only pays, so it must not be relied on to free the drive.
  ForceStop();
  engine::Ref<PlayerController> self(this);
  trigger->ShowOffer(
      [self](int) {
        if (self) self->AllowMove();
      },
      [self] {
        if (self) self->AllowMove();
      },
      [self](float, int reward) {
        if (self) self->AddGlobalMoneyCount(reward, true, 0.0f, "pile");
      });
}

// ---- passengers ----

void PlayerController::EnterNPCPickup(NPCPickupTrigger& trigger) {
  // The callback passed in AskForPickup empties this handle. Set after the call, it could bring
  // back a pick-up that was accepted within it.
  LastNPCPickupTrigger = engine::Ref<NPCPickupTrigger>(&trigger);
  AskForPickup(trigger);
}

void PlayerController::AskForPickup(NPCPickupTrigger& trigger) {
  InteractionWithNpsModule* passengers = PassengerModule();
  if (passengers == nullptr) return;
  engine::Ref<PlayerController> self(this);
  passengers->EnterNPCPickup(
      &trigger,
      [self] {
        if (!self) return;
        // Forgetting the pick-up keeps OnStandstill from asking for it a second time. The drive
        // then stays blocked until the module reports a pick-up, a refusal or a drop.
        self->LastNPCPickupTrigger = {};
        self->DisallowMove();
      },
      [self] {
        if (self) self->AllowMove();
      });
}

void PlayerController::ExitNPCPickup(NPCPickupTrigger& trigger) {
  if (InteractionWithNpsModule* passengers = PassengerModule())
    passengers->ExitNPCPickup(&trigger, true);
  LastNPCPickupTrigger = {};
}

void PlayerController::OnPickUpNpc(int reward) {
  AddGlobalMoneyCount(reward, true, 0.0f, "passenger");
  _visualModule.PlayBonusMoneyAnim(reward);
  AllowMove();
}

void PlayerController::EnterYardstick(Yardstick& yardstick) {
  // From here on PathPosition reports 1, until Init clears the flag.
  _isInFinish = true;
  CarsStack* stack = _carsStack.Get();
  CarsStack::CarList cars = stack != nullptr ? stack->CollectedCars() : CarsStack::CarList{};
  // Counted before the list is moved into the yardstick, since a moved-from list no longer gives a
  // dependable size.
  _carsTaken = static_cast<int>(cars.size());
  DisallowMove();
  if (engine::SplineFollower* follower = _moveModule._splineController.Get()) {
    follower->SetEnabled(false);
  }
  yardstick.StartYardstick(std::move(cars), transform().position().y);
  const engine::TweenPath* path = yardstick.PlayerPath();
  // Without a path the truck simply stays where it is, with its drive blocked and its follower
  // off.
  if (path == nullptr) return;
  engine::PathTweener tween = engine::DOPath(transform(), *path);
  if (path->useUpDirection) {
    tween.SetLookAt(0.0f, path->forwardDirection, path->upDirection);
  } else {
    tween.SetLookAt(0.0f, path->forwardDirection);
  }
  tween.SetTarget(*this);
}

void PlayerController::EnterTutorialCar(TutorialCar& tutorialCar) {
  // Nothing here allows the drive again; that is left to whoever handles the event.
  ForceStop();
  OnEnterTutorialCar.Invoke(tutorialCar);
}

void PlayerController::EnterSwitchPath(SwitchPathTrigger& switchPathTrigger) {
  // The trigger is used up even when nobody listens, so it cannot fire again later on.
  switchPathTrigger.Deactivate();
  if (OnSwitchPath.Empty()) return;
  engine::Spline* other = switchPathTrigger.GetPath();
  OnSwitchPath.Invoke(other);
}

void PlayerController::Stop(float time) {
  // The newest stop decides the waiting time. Two stops of 2 seconds, begun at 0 and at 1, allow
  // the drive at 3; without this the first timer would allow it at 2.
  CancelStop();
  _moveModule.StopNotPlayerAction();
  _stopRoutine = StartRoutine(TimedAllowRoutine(time));
}

engine::Routine PlayerController::TimedAllowRoutine(float time) {
  co_await engine::WaitSeconds(time);
  _moveModule.AllowMove();
}

void PlayerController::CancelStop() {
  if (_stopRoutine.IsRunning()) StopRoutine(_stopRoutine);
}

void PlayerController::EnterGiftBox(GiftBox& giftBox) {
  StopGiftBoxRoutine();
  _takeGiftBoxRoutine = StartRoutine(TakeGiftBoxRoutine(engine::Ref<GiftBox>(&giftBox)));
}

engine::Routine PlayerController::TakeGiftBoxRoutine(engine::Ref<GiftBox> giftBox) {
  // Rolling through a box gives nothing: the ring starts only once the truck stands, and leaving
  // the box earlier ends this wait.
  co_await engine::WaitWhile([this] { return _moveModule.IsMove(); });
  PickingGiftSound.PlayFrequently(0.0f);
  PassBarrierProgress* ring = giftBoxProgress.Get();
  // A truck without a gift ring gets the offer at once instead of losing the gift.
  if (ring == nullptr) {
    GiftRingFull(giftBox);
    co_return;
  }
  ring->FillProgress([this, giftBox] { GiftRingFull(giftBox); });
}

void PlayerController::GiftRingFull(const engine::Ref<GiftBox>& giftBox) {
  // Stopped before the box is tested, so that a box which has disappeared does not leave the sound
  // running.
  PickingGiftSound.Stop();
  if (!giftBox.IsAlive()) return;
  engine::Ref<PlayerController> self(this);
  giftBox->ShowOffer(
      [self] {
        if (self.IsAlive()) self->MakeStackUnlimited();
      },
      [] {});
}

void PlayerController::ExitGiftBox() {
  StopGiftBoxRoutine();
  // The routine ends as soon as it has started the ring, so stopping it is not enough: the sound
  // and the ring must be ended on their own.
  PickingGiftSound.Stop();
  if (PassBarrierProgress* ring = giftBoxProgress.Get()) ring->EmptyProgress(false);
}

void PlayerController::StopGiftBoxRoutine() {
  if (_takeGiftBoxRoutine.IsRunning()) StopRoutine(_takeGiftBoxRoutine);
}

void PlayerController::EnterPauseAutoMove(PauseAutoMoveTrigger& pauseAutoMoveTrigger) {
  _moveModule.PauseAutoMove();
  pauseAutoMoveTrigger.WaitToContinueMove([this] { _moveModule.ContinueAutoMove(); }, this);
}

void PlayerController::EnterHummock(Hummock& hummock) {
  enterHummockSound.PlayOnce();
  // Stays 0 when there is no stack, and the same figure goes into both reports below.
  int lost = 0;
  if (CarsStack* stack = _carsStack.Get())
    lost = stack->LosePercentFirstCarPrice(hummock.DamageCost());
  if (AnalyticsEvents* analytics = AnalyticsEvents::Instance(Ctx()))
    analytics->CrashEvent(_currentLevelNumber, std::string("front"), hummock.AnalyticsId(), lost);
  const std::string& id = hummock.AnalyticsId();
  // Here an empty id is replaced by the object's name, so the run event can still tell which
  // obstacle was hit. The analytics call above gets the id as it is.
  RunEvents::Report(*this, "obstacle",
                    {{"kind", id.empty() ? hummock.gameObject().name() : id},
                     {"effect", "price"},
                     {"value", lost},
                     {"contact", "truck_bump"},
                     {"crashed", false}});
}

}  // namespace towline
