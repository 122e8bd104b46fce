// Stand-in for the truck's handling of parked cars and speed zones, until
// the truck component takes it over; placed only in test scenes.
//
// - The tow ring may start a fill only while the drive is not in a driving
//   phase.
// - Finger up asks the ring to fill for the next car of `cars` not yet
//   hooked; finger down lets the ring go for that car (it empties).
// - A full ring hooks its car behind the last hooked car (`head` first):
//   the car takes the road and the drive's speed, is placed behind its
//   leader at once, tilts and turns its follower on. Each hook is reported
//   as "car_hooked" (car, price, count: the cars hooked so far).
// - A collider tagged "SpeedUp" with a speed zone entering `trigger` hands
//   the zone's factor to the drive as its top-speed factor.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "game/interface/TouchController.h"
#include "game/levels/BaseTrigger.h"
#include "game/truck/BaseTakeCarProgress.h"
#include "game/truck/CollectableCar.h"
#include "game/truck/DriveFixture.h"

namespace towline {

class RoadFixture : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<DriveFixture> drive;
  engine::Ref<TouchController> touch;
  engine::Ref<PlayerProgress> ring;
  engine::Ref<BaseTrigger> trigger;
  engine::Ref<CollectableCar> head;
  std::vector<engine::Ref<CollectableCar>> cars;

  void Start() override;

  // The car the next lift fills the ring for, or null when all are hooked.
  CollectableCar* NextCar() const;
  // The cars hooked so far, front first.
  const std::vector<engine::Ref<CollectableCar>>& Hooked() const { return _hooked; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("drive", drive);
    v.Field("touch", touch);
    v.Field("ring", ring);
    v.Field("trigger", trigger);
    v.Field("head", head);
    v.Field("cars", cars);
  }

 private:
  void Lift();
  void Press();
  void Hook(CollectableCar& car);
  void OnContact(engine::Collider& other);
  CollectableCar* Last() const;

  std::vector<engine::Ref<CollectableCar>> _hooked;
};

}  // namespace towline
