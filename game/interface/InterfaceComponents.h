// Registers the interface's components with the data module's registry and
// their operations by name, for scene data and event lists.
#pragma once

#include "engine/core/Context.h"

namespace towline {

// BaseScreen, TouchController, ColliderRaycastButton.
void RegisterInterfaceComponents(engine::Context& context);

}  // namespace towline
