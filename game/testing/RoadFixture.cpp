/*
 * Wires a truck's drive, tow ring and touch surface together so that parked cars can be towed in a
 * test scene. Start connects whichever parts are set; after that the touch events lead: Lift asks
 * the ring to fill for NextCar, and Press empties it. A full ring passes the car to the stack if
 * there is one, else to Hook, which chains it behind Last.
 */
#include "game/testing/RoadFixture.h"

#include "game/foundation/RunEvents.h"
#include "game/levels/SpeedUpTrigger.h"

namespace towline {

void RoadFixture::Start() {
  if (PlayerController* truck = drive.Get()) WireDrive(*truck);
  if (PlayerProgress* tow = ring.Get()) {
    // The callbacks hold a checked reference to the truck, not a pointer, so they can outlive it;
    // without a truck the ring's condition is false.
    engine::Ref<PlayerController> driving = drive;
    tow->Init([driving] { return driving && !driving->Drive().IsMove(); });
  }
  if (TouchController* surface = touch.Get()) {
    surface->OnUp.Add(*this, [this] { Lift(); });
    surface->OnDown.Add(*this, [this] { Press(); });
  }
  if (BaseTrigger* contact = trigger.Get()) {
    contact->OnEnter.Add(*this, [this](engine::Collider& other) { OnContact(other); });
  }
  if (CarsStack* towed = stack.Get()) WireStack(*towed);
}

void RoadFixture::WireDrive(PlayerController& truck) {
  // The truck's looks come with its skin.
  if (truck._visualModule.PlayerSkins) truck.LoadSkin();
  SplineMoveModule& moving = truck.Drive();
  moving.SetMaxSpeed(maxSpeed);
  moving.SetTouch(touch.Get(), allowAutoMove, truck.joint.Get());
  if (TouchController* surface = touch.Get()) {
    engine::Ref<PlayerController> driving(&truck);
    surface->OnDown.Add(*this, [driving] {
      if (driving) driving->Drive().StartMove();
    });
    surface->OnUp.Add(*this, [driving] {
      if (driving) driving->Drive().StopMove(false);
    });
  }
  moving.Init(truck, road.Get());
}

void RoadFixture::WireStack(CarsStack& towed) {
  engine::Ref<PlayerController> driving = drive;
  towed.SetSettings(settings);
  // The level number is copied into the callback, so changing levelNumber later does not reach the
  // stack.
  towed.Init([driving] { return driving ? driving->Drive().Speed() : 0.0f; }, side.Get(),
             front.Get(), [level = levelNumber] { return level; }, false);
  towed.SetMechanicType(MechanicType::Core, true);
  towed.SetDefaultCarsParent(levelRoot.Get());
  towed.DestroyCars(true);
  towed.OnGameOver.Add(*this, [driving] {
    if (driving) driving->Drive().DisallowMove();
  });
  for (const auto& volume : collect) {
    if (!volume) continue;
    volume->Init();
    volume->OnEnterCar.Add(*this, [this](CollectableCar& car) { _inReach = &car; });
    volume->OnExitCar.Add(*this, [this](CollectableCar& car) {
      // Only the car last entered may clear the slot: if A enters, then B, and A leaves, B stays
      // in reach.
      if (_inReach.Get() == &car) _inReach.Reset();
    });
  }
}

CollectableCar* RoadFixture::NextCar() const {
  // With a stack the list in cars is ignored; without one the first car in list order that is not
  // taken wins.
  if (stack) {
    CollectableCar* car = _inReach.Get();
    return car != nullptr && !car->Taken() ? car : nullptr;
  }
  for (const auto& car : cars) {
    if (car && !car->Taken()) return car.Get();
  }
  return nullptr;
}

CollectableCar* RoadFixture::Last() const {
  // Searches from the back and skips cars that no longer exist, so the chain goes on from the last
  // living one; the result is null if head is unset too.
  for (auto it = _hooked.rbegin(); it != _hooked.rend(); ++it) {
    if (*it) return it->Get();
  }
  return head.Get();
}

void RoadFixture::Lift() {
  CollectableCar* car = NextCar();
  PlayerProgress* tow = ring.Get();
  if (car == nullptr || tow == nullptr) return;
  engine::Ref<CollectableCar> target(car);
  tow->FillProgress(
      {},
      [this, target] {
        // The car is checked again because it may have been taken or destroyed while the ring was
        // filling.
        if (!target || target->Taken()) return;
        if (CarsStack* towed = stack.Get()) {
          towed->AddCar(*target, true, {});
        } else {
          Hook(*target);
        }
      },
      car, !car->IsForbid(), false);
}

void RoadFixture::Press() {
  CollectableCar* car = NextCar();
  if (car != nullptr && ring) ring->EmptyProgress(car, {});
}

void RoadFixture::Hook(CollectableCar& car) {
  engine::Ref<PlayerController> source = drive;
  car.Init(road.Get(), [source] { return source ? source->Drive().Speed() : 0.0f; });
  // Must come before the car joins _hooked, or Last would return the car itself as its own leader.
  // The report comes after, so the first hook has count 1.
  car.ConnectTo(Last(), true);
  car.SetRotation(true);
  car.SetActiveSpline(true);
  _hooked.emplace_back(&car);
  RunEvents::Report(*this, "car_hooked",
                    {{"car", car.name()}, {"price", car.Price()}, {"count", _hooked.size()}});
}

void RoadFixture::OnContact(engine::Collider& other) {
  SpeedUpTrigger* zone = FindRoadObject<SpeedUpTrigger>(other, "SpeedUp");
  if (zone != nullptr && drive) drive->Drive().SetMaxSpeedMultiplicator(zone->SpeedMultiplicator());
}

}  // namespace towline
