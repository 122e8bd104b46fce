// Registers the interface's components with the data module's registry and
// their operations by name, for scene data and event lists.
#pragma once

#include "engine/core/Context.h"

namespace towline {

// The screens, panels, canvases, the touch surface, the collider button, the
// coin animator and the settings window.
void RegisterInterfaceComponents(engine::Context& context);

}  // namespace towline
