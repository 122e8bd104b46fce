/*
 * Fills a context's component and asset registries with the engine's and the game's types, and
 * picks a scene from the build list by file name. The registries and the scene list belong to the
 * context passed in; nothing is kept here.
 */
#include "apps/play/GameSetup.h"

#include <filesystem>
#include <string>

#include "apps/play/SplineMeshBridge.h"
#include "engine/camera/CameraComponents.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/spline/SplineComponents.h"
#include "engine/ui/UiComponents.h"
#include "game/interface/InterfaceComponents.h"
#include "game/truck/TruckComponents.h"

namespace towline::app {
namespace {

// Game components may register the spline types first.
void RegisterSplineTypes(engine::ComponentRegistry& registry) {
  // "Spline" stands for the whole set: once it is found, the other spline types are taken as
  // registered too.
  if (registry.Find("Spline") != nullptr) return;
  engine::RegisterSplineComponents(registry);
}

}  // namespace

void RegisterGameTypes(engine::Context& context) {
  auto& registry = context.Get<engine::ComponentRegistry>();
  engine::RegisterUiComponents(registry);
  engine::RegisterPhysicsComponents(registry);
  engine::RegisterCameraComponents(registry);
  engine::RegisterRenderComponents(registry);
  engine::RegisterRenderAssets(context.Get<engine::AssetRegistry>());
  RegisterSplineTypes(registry);
  RegisterSplineMeshBridge(registry);
  RegisterInterfaceComponents(context);
  RegisterTruckComponents(context);
}

int FindSceneIndex(engine::Context& context, std::string_view name) {
  auto& scenes = context.Get<engine::SceneManager>();
  const int count = scenes.sceneCountInBuildSettings();
  for (int i = 0; i < count; ++i) {
    // Compares the file name without folder or extension, case-sensitively: "a/drive.x" matches
    // "drive". With duplicates the lowest index wins.
    if (std::filesystem::path(scenes.ScenePath(i)).stem().string() == name) return i;
  }
  return -1;
}

int DefaultSceneIndex(engine::Context& context) {
  // Order is preference: "boot" wins even when "drive" has a lower index.
  for (std::string_view name : {"boot", "drive"}) {
    const int index = FindSceneIndex(context, name);
    if (index >= 0) return index;
  }
  // A fallback, not a match: 0 comes back even for an empty list, so the caller must check the
  // range.
  return 0;
}

}  // namespace towline::app
