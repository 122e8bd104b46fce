// What the game binary sets up in a fresh context before a scene loads: the
// component types and operations that scene data names, and the scene lookup
// by name.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Context.h"

namespace towline::app {

// Engine and game components, and the game's operations by name.
void RegisterGameTypes(engine::Context& context);

// Hands the services the default game-settings document and the string
// tables under the asset root; false with the reason in `error`.
bool InstallServicesData(engine::Context& context, std::string& error);

// The build-list index of the scene whose file is named `name` (without
// folder and extension), or -1.
int FindSceneIndex(engine::Context& context, std::string_view name);

// Where a run starts when no scene is asked for: the boot scene once it is
// in the build list, until then the game scene, until that is there the
// drive scene, else the first scene the list holds.
int DefaultSceneIndex(engine::Context& context);

}  // namespace towline::app
