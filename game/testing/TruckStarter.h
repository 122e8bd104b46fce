// Starts the truck in a test scene, where no game controller exists yet:
// at its start, the sound and haptics switches' `Init`, then the truck's
// start-up calls in the game controller's order (top speed, capacity
// without counter animation, towing speed, skin, upgrade levels, touch
// surface), then the level's `Init` on `road` in the core mode with
// `levelRoot` as the cars' parent and level number 0, and `OnLoadLevel`.
// A tap on one of `cars` not behind the truck sends the truck to it, as the
// core mode does; each car measures its place on `road`. A `level` object
// (inactive in the scene) is switched on first, so its objects are made
// after the remote settings are in, as a level the game spawns is.
// Placed only in test scenes.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/spline/Spline.h"
#include "game/interface/TouchController.h"
#include "game/truck/CollectableCar.h"
#include "game/truck/PlayerController.h"

namespace towline {

class TruckStarter : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<PlayerController> truck;
  engine::Ref<TouchController> touch;
  engine::Ref<engine::Spline> road;
  engine::Ref<engine::Transform> levelRoot;
  engine::Ref<engine::GameObject> level;
  std::vector<engine::Ref<CollectableCar>> cars;
  float maxSpeed = 10.0f;
  int maxCapacity = 10;
  float towSpeed = 1.0f;
  int speedLevel = 0;
  int capacityLevel = 0;
  int offlineProfitLevel = 0;

  void Start() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("truck", truck);
    v.Field("touch", touch);
    v.Field("road", road);
    v.Field("levelRoot", levelRoot);
    v.Field("level", level);
    v.Field("cars", cars);
    v.Field("maxSpeed", maxSpeed);
    v.Field("maxCapacity", maxCapacity);
    v.Field("towSpeed", towSpeed);
    v.Field("speedLevel", speedLevel);
    v.Field("capacityLevel", capacityLevel);
    v.Field("offlineProfitLevel", offlineProfitLevel);
  }

 private:
  void OnClickCar(CollectableCar& car);
};

}  // namespace towline
