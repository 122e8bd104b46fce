// Registers the truck's components with the data module's registry and their
// operations by name, for scene data and event lists.
#pragma once

#include "engine/core/Context.h"

namespace towline {

// WaySelectModule, the truck (PlayerController) with its drive operations,
// the camera-facing counters and rings, the cars with their looks and
// presses, the money body, the towed stack with its counter, the truck's
// trigger volumes and its skins.
void RegisterTruckComponents(engine::Context& context);

}  // namespace towline
