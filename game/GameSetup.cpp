/*
 * Fills a fresh context's registries, loads its texts and default settings, and chooses the scene
 * index a run opens with. Registration passes the component and asset registries to each engine
 * module in turn, then gives the whole context to the game's subsystems. Loading finds the string
 * tables through the asset registry's root, so that root must be set by then. The scene choice
 * depends only on the scene manager's list.
 */
#include "game/GameSetup.h"

#include <string_view>

#include "engine/anim/AnimationData.h"
#include "engine/audio/AudioComponents.h"
#include "engine/camera/CameraComponents.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneManager.h"
#include "engine/particles/ParticleComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/services/Localization.h"
#include "engine/spline/SplineComponents.h"
#include "engine/tween/TweenComponents.h"
#include "engine/ui/UiComponents.h"
#include "game/foundation/FoundationComponents.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/interface/InterfaceComponents.h"
#include "game/levels/LevelsComponents.h"
#include "game/testing/TestingComponents.h"
#include "game/truck/TruckComponents.h"

namespace towline {
namespace {

void RegisterEngineTypes(engine::Context& context) {
  auto& registry = context.Get<engine::ComponentRegistry>();
  auto& assets = context.Get<engine::AssetRegistry>();
  engine::RegisterTweenComponents(registry);
  engine::RegisterAnimComponents(registry);
  engine::RegisterAnimAssets(assets);
  engine::RegisterAudioComponents(registry);
  engine::RegisterAudioAssets(assets);
  engine::RegisterParticleComponents(registry);
  engine::RegisterUiComponents(registry);
  engine::RegisterPhysicsComponents(registry);
  engine::RegisterCameraComponents(registry);
  engine::RegisterRenderComponents(registry);
  engine::RegisterRenderAssets(assets);
  engine::RegisterSplineComponents(registry);
}

}  // namespace

void RegisterGameTypes(engine::Context& context) {
  RegisterEngineTypes(context);
  RegisterFoundationComponents(context);
  RegisterInterfaceComponents(context);
  RegisterTruckComponents(context);
  RegisterLevelsComponents(context);
  RegisterTestingComponents(context);
}

// The texts load first, and a failure there returns before the settings are touched. A settings
// failure leaves the string tables loaded.
bool InstallGameData(engine::Context& context, std::string& error) {
  const auto strings = context.Get<engine::AssetRegistry>().root() / "strings";
  if (!context.Get<engine::Localization>().LoadDirectory(strings.string(), error)) {
    error = "strings: " + error;
    return false;
  }
  if (!InstallGameSettings(context)) {
    error = "the default game settings did not load";
    return false;
  }
  return true;
}

int DefaultSceneIndex(engine::Context& context) {
  auto& scenes = context.Get<engine::SceneManager>();
  // A boot scene elsewhere in the list is one under test, not the start.
  if (scenes.SceneIndexOf("boot") == 0) return 0;
  // The order of the names is the order of preference, not their place in the list: with drive at
  // 1 and game at 4 this returns 4.
  for (std::string_view name : {"game", "drive"}) {
    const int index = scenes.SceneIndexOf(name);
    if (index >= 0) return index;
  }
  // With slots 0 and 1 empty and 2 filled the result is 2. A list with no filled slot falls
  // through to 0, so the index returned may have no scene behind it.
  const int count = scenes.sceneCountInBuildSettings();
  for (int i = 0; i < count; ++i) {
    if (!scenes.IsEmptySlot(i)) return i;
  }
  return 0;
}

}  // namespace towline
