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
// With a `crusher` set, it is initialised with `moneyCounter` and
// `crusherScreen` as the level does (the screen first, as its canvas does), and each car it crushes
// is paid into the wallet as the core mode pays ("crusher"). At quit, pause and focus loss the
// truck is saved and the store flushed, as the game controller does, so a later run on the same
// data continues. Placed only in test scenes.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/spline/Spline.h"
#include "game/interface/GameplayScreen.h"
#include "game/interface/TouchController.h"
#include "game/interface/YardstickScreen.h"
#include "game/levels/Yardstick.h"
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
  engine::Ref<Yardstick> crusher;
  engine::Ref<GameplayMoneyCounter> moneyCounter;
  engine::Ref<YardstickScreen> crusherScreen;

  void Start() override;
  void OnApplicationQuit() override { Save(); }
  void OnApplicationPause(bool paused) override {
    if (paused) Save();
  }
  void OnApplicationFocus(bool focused) override {
    if (!focused) Save();
  }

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
    v.Field("crusher", crusher);
    v.Field("moneyCounter", moneyCounter);
    v.Field("crusherScreen", crusherScreen);
  }

 private:
  void OnClickCar(CollectableCar& car);
  void StartCrusher();
  void Save();
};

}  // namespace towline
