// The game's entry for a host: what a fresh context needs before a game
// scene loads. Hosts (the binary, tests, benchmarks) call these and nothing
// else of the game's set-up.
#pragma once

#include <string>

#include "engine/core/Context.h"

namespace towline {

// Every component type, asset kind and operation that the game's scene data
// names: the engine modules' first, then one call per subsystem.
void RegisterGameTypes(engine::Context& context);

// Hands the services the default game-settings document and the string
// tables under the asset root; false with the reason in `error`.
bool InstallGameData(engine::Context& context, std::string& error);

// Where a run starts when no scene is asked for: the boot scene once it is
// at index 0 of the build list, until then the game scene, until that is
// there the drive scene, else the first scene the list holds.
int DefaultSceneIndex(engine::Context& context);

}  // namespace towline
