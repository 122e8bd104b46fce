/*
 * Switches the car's trigger collider on or off, doing nothing when it is unset.
 */
#include "game/levels/TutorialCar.h"

namespace towline {

void TutorialCar::SetActiveCarTrigger(bool isActive) {
  if (engine::Collider* trigger = _carTrigger.Get()) {
    trigger->SetEnabled(isActive);
  }
}

}  // namespace towline
