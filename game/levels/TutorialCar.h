// The tutorial level's target car: its trigger stays off from the car's
// creation until the tap tutorial switches it on.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace towline {

class TutorialCar : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::Collider> _carTrigger;

  void SetActiveCarTrigger(bool isActive);

  void Awake() override { SetActiveCarTrigger(false); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_carTrigger", _carTrigger);
  }
};

}  // namespace towline
