// The data check (`towline --check-data`): everything the game ships under
// its asset root loads, and what it names exists.
//
// In this order, stopping at the first fault:
//  1. the string tables and the default settings document install, and the
//     tables hold every key the game asks for (LocalisationKeys::kAsked);
//  2. every scene of the build list builds (its prefabs, references, assets,
//     components, fields and layer names resolve), in list order, then every
//     other scene under scenes/ and levels/ in path order;
//  3. every prefab under prefabs/ builds, in path order;
//  4. every data asset (a JSON file whose top object names a "$type") loads,
//     every sound under audio/ loads as a clip, and every other JSON file
//     parses;
//  5. the level list (the scenes the game scene's GameController names in
//     its levelScenesModule, each a level scene of the build list) holds
//     every scene the settings' sequence names; each of its scenes holds one SceneWithLevels whose
//     main template (and alternative, when set) is a level whose cars are all set, whose
//     IndexForGameSettings has an entry in the settings' levels, and whose car count is that
//     entry's;
//  6. the boot scene (index 0) switches to the game scene (index 1) after
//     a bar of a delay and an assumed load time that add up to more than 0;
//  and for every scene and prefab, once built: each crusher's speeds
//  (_speedMoveStackToStart, _startSpeedCar, _maxSpeedCar), the traffic
//  cars' speeds and ramp rates, the traffic lights' durations and the
//  passengers' walk speeds are above 0, every traffic spawner has a template
//  and a path that ends, the passengers' animator parameter names are set,
//  every remark key is a string, and a level's road parts walked through
//  their end or start connections come to an end (no cycle);
//  and for every scene and prefab file: each object's tag is one the game
//  knows (the engine's "Untagged" and "MainCamera", the truck's trigger
//  tags, the sound triggers' and red lights' tags, the tags other game code
//  compares, and any tag a CustomEditorTrigger names in the data), and each
//  layer number has a name.
//
// Shipped scenes must not place a component of the test stand-ins (the
// types game/testing registers), directly or through a prefab. The shipped
// part of the build list is index 0 holding "boot", index 1 holding "game"
// and indices 2 to 11 holding level scenes (under levels/); anything else
// in the list is a test scene. A level scene listed past index 11 is a
// fault.
//
// A fault reads "<file>: <path>: <reason>", the file as "assets/...".
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Context.h"

namespace towline {

// Whether build-list entry `index`, the scene file `path` ("levels/a.json"),
// is one of the shipped scenes.
bool IsShippedScene(int index, std::string_view path);

// The first fault of the data under the context's asset root, or empty.
// Takes a fresh context: it registers the game's types and installs its data.
std::string CheckGameData(engine::Context& context);

}  // namespace towline
