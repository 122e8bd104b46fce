// Starts a lifting crane in a test scene, as nothing in the game does yet:
// at its start it initialises `crane` with a condition that always holds,
// and after `takeAfter` seconds has it take `car`. Placed only in test
// scenes.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/levels/LiftingCrane.h"
#include "game/truck/CollectableCar.h"

namespace towline {

class CraneStarter : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<LiftingCrane> crane;
  engine::Ref<CollectableCar> car;
  float takeAfter = 1.0f;

  void Start() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("crane", crane);
    v.Field("car", car);
    v.Field("takeAfter", takeAfter);
  }

 private:
  engine::Routine TakeLater();
};

}  // namespace towline
