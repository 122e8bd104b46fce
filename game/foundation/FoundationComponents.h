// Registers the foundation's components with the data module's registry and
// their operations by name, for scene data and event lists.
#pragma once

#include "engine/core/Context.h"

namespace towline {

void RegisterFoundationComponents(engine::Context& context);

}  // namespace towline
