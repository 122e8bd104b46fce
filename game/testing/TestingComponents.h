// Registers the stand-ins that test scenes place, until the components they
// stand in for exist.
#pragma once

#include "engine/core/Context.h"

namespace towline {

void RegisterTestingComponents(engine::Context& context);

}  // namespace towline
