#include "game/testing/RoadFixture.h"

#include "game/foundation/RunEvents.h"
#include "game/levels/SpeedUpTrigger.h"

namespace towline {

void RoadFixture::Start() {
  if (PlayerProgress* tow = ring.Get()) {
    engine::Ref<DriveFixture> driving = drive;
    tow->Init([driving] { return driving && !driving->Drive().IsMove(); });
  }
  if (TouchController* surface = touch.Get()) {
    surface->OnUp.Add(*this, [this] { Lift(); });
    surface->OnDown.Add(*this, [this] { Press(); });
  }
  if (BaseTrigger* contact = trigger.Get()) {
    contact->OnEnter.Add(*this, [this](engine::Collider& other) { OnContact(other); });
  }
}

CollectableCar* RoadFixture::NextCar() const {
  for (const auto& car : cars) {
    if (car && !car->Taken()) return car.Get();
  }
  return nullptr;
}

CollectableCar* RoadFixture::Last() const {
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
        if (target && !target->Taken()) Hook(*target);
      },
      car, !car->IsForbid(), false);
}

void RoadFixture::Press() {
  CollectableCar* car = NextCar();
  if (car != nullptr && ring) ring->EmptyProgress(car, {});
}

void RoadFixture::Hook(CollectableCar& car) {
  DriveFixture* driving = drive.Get();
  engine::Ref<DriveFixture> source(driving);
  car.Init(driving != nullptr ? driving->road.Get() : nullptr,
           [source] { return source ? source->Drive().Speed() : 0.0f; });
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
