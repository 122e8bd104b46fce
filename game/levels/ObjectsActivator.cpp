/*
 * Passes one flag to the necessary list and its inverse to the unnecessary one.
 */
#include "game/levels/ObjectsActivator.h"

#include "game/truck/ObjectSwitch.h"

namespace towline {

void ObjectsActivator::SetActive(bool isActive) const {
  SetActiveIfSet(necessaryObjects, isActive);
  SetActiveIfSet(unnecessaryObjects, !isActive);
}

}  // namespace towline
