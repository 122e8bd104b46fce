// Registers the road objects' components with the data module's registry
// and their operations by name, for scene data and event lists.
#pragma once

#include "engine/core/Context.h"

namespace towline {

// Obstacles, bumps, barriers, the road triggers and the level props.
void RegisterLevelsComponents(engine::Context& context);

}  // namespace towline
