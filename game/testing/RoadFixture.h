// Stand-in for the truck's handling of parked cars and speed zones, beside a
// truck component that no starter wires; placed only in test scenes.
//
// - At its start it loads the truck's skin when the truck has a catalogue,
//   and wires the truck's drive as the truck would: top speed
//   `maxSpeed`, the touch surface, `allowAutoMove` and the truck's joint,
//   finger down to `StartMove` and finger up to `StopMove(false)`, then the
//   per-level `Init` on `road`. The truck reports its "truck" samples.
// - The tow ring may start a fill only while the drive is not in a driving
//   phase.
// - Finger up asks the ring to fill for the next car of `cars` not yet
//   hooked; finger down lets the ring go for that car (it empties).
// - A full ring hooks its car behind the last hooked car (`head` first):
//   the car takes the road and the drive's speed, is placed behind its
//   leader at once, tilts and turns its follower on. Each hook is reported
//   as "car_hooked" (car, price, count: the cars hooked so far); with a
//   stack, the stack reports its own.
// - A collider tagged "SpeedUp" with a speed zone entering `trigger` hands
//   the zone's factor to the drive as its top-speed factor.
//
// With a `stack` it wires the towed stack as the truck will: at its start
// the stack takes `settings`, the drive's speed, the side and front volumes
// and `levelNumber`, the core mode, `levelRoot` as the cars' parent and is
// cleared. Then the cars come from the collect volumes instead of `cars`:
// the last parked car to enter one (and not yet left it) is the one the ring
// fills for, and a full ring hands it to the stack. A contact that ends the
// level disallows the drive.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "game/interface/TouchController.h"
#include "game/levels/BaseTrigger.h"
#include "game/truck/BaseTakeCarProgress.h"
#include "game/truck/CarsStack.h"
#include "game/truck/CollectableCar.h"
#include "game/truck/PlayerController.h"
#include "game/truck/TriggerModule.h"

namespace towline {

class RoadFixture : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<PlayerController> drive;
  engine::Ref<TouchController> touch;
  engine::Ref<engine::Spline> road;
  bool allowAutoMove = false;
  float maxSpeed = 10.0f;
  engine::Ref<PlayerProgress> ring;
  engine::Ref<BaseTrigger> trigger;
  engine::Ref<CollectableCar> head;
  std::vector<engine::Ref<CollectableCar>> cars;
  engine::Ref<CarsStack> stack;
  StackSettings settings;
  engine::Ref<TriggerModule> side;
  engine::Ref<TriggerModule> front;
  std::vector<engine::Ref<CarCollectTriggerModule>> collect;
  engine::Ref<engine::Transform> levelRoot;
  int levelNumber = 1;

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
    v.Field("road", road);
    v.Field("allowAutoMove", allowAutoMove);
    v.Field("maxSpeed", maxSpeed);
    v.Field("ring", ring);
    v.Field("trigger", trigger);
    v.Field("head", head);
    v.Field("cars", cars);
    v.Field("stack", stack);
    v.Field("settings", settings);
    v.Field("side", side);
    v.Field("front", front);
    v.Field("collect", collect);
    v.Field("levelRoot", levelRoot);
    v.Field("levelNumber", levelNumber);
  }

 private:
  void WireStack(CarsStack& towed);
  void WireDrive(PlayerController& truck);
  void Lift();
  void Press();
  void Hook(CollectableCar& car);
  void OnContact(engine::Collider& other);
  CollectableCar* Last() const;

  std::vector<engine::Ref<CollectableCar>> _hooked;
  engine::Ref<CollectableCar> _inReach;  // stack mode: the car the ring fills for
};

}  // namespace towline
