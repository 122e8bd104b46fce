/*
 * Applies a scenery set and switches optional parts of a level. LevelVisual passes each request on
 * to the live objects in its lists, skipping references that have died. Each MeshesGroup then
 * waits for its own _materialsGenerated flag before swapping shared meshes and materials on its
 * children, so groups can change in different frames.
 */
#include "game/levels/LevelVisual.h"

#include <algorithm>

#include "engine/render/MeshRenderer.h"
#include "game/levels/NPCMinigame.h"
#include "game/levels/RedLight.h"

namespace towline {
namespace {

// The list must not be empty, or the upper bound would be -1; SetMeshes checks first. With three
// entries, index 5 gives entry 2 and -1 gives entry 0.
template <class T>
const T& Clamped(const std::vector<T>& list, int index) {
  const int last = static_cast<int>(list.size()) - 1;
  return list[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

}  // namespace

// ---- MeshesGroup ----

void MeshesGroup::Awake() {
  engine::SplineMeshGenerator* generator = _generator.Get();
  if (generator == nullptr) {
    _materialsGenerated = true;
    return;
  }
  // The flag is not reset, so after the first refresh later requests no longer wait.
  generator->OnRefresh.Add(*this, [this] { _materialsGenerated = true; });
}

engine::RoutineHandle MeshesGroup::SetMeshesRoutine(int environmentIndex) {
  return StartRoutine(WaitAndSet(environmentIndex));
}

engine::Routine MeshesGroup::WaitAndSet(int environmentIndex) {
  while (!_materialsGenerated) co_await engine::NextFrame();
  SetMeshes(environmentIndex);
}

void MeshesGroup::SetMeshes(int environmentIndex) {
  if (!_avaibleMeshes.empty()) {
    const auto& mesh = Clamped(_avaibleMeshes, environmentIndex);
    for (engine::MeshFilter* filter : gameObject().GetComponentsInChildren<engine::MeshFilter>()) {
      filter->SetSharedMesh(mesh.shared());
    }
  }
  if (!_changeMaterial || _avaibleMaterials.empty()) return;
  const auto& material = Clamped(_avaibleMaterials, environmentIndex);
  for (engine::MeshRenderer* renderer :
       gameObject().GetComponentsInChildren<engine::MeshRenderer>()) {
    renderer->SetSharedMaterial(material.shared());
  }
}

void MeshesGroup::InitMeshes(int environmentIndex, bool editMode) {
  // Edit mode applies the set directly and does not look at the flag.
  if (editMode) {
    SetMeshes(environmentIndex);
    return;
  }
  SetMeshesRoutine(environmentIndex);
}

void MeshesGroup::RemoveEnvironmentInEditor() {
  for (engine::MeshFilter* filter : gameObject().GetComponentsInChildren<engine::MeshFilter>()) {
    filter->SetSharedMesh(nullptr);
  }
}

// ---- LevelVisual ----

void LevelVisual::SetEnvironment(int environmentIndex) {
  for (const auto& group : _meshesGroups) {
    // Starts one routine per group and does not wait for any of them.
    if (MeshesGroup* live = group.Get()) live->SetMeshesRoutine(environmentIndex);
  }
}

void LevelVisual::EnableSecondaryRoad(bool enable) {
  switchRoadObjects.SetActive(enable);
  for (const auto& light : _roadsSwitchers) {
    if (SetTrafficLight* live = light.Get()) live->EnableSecondaryRoad(enable);
  }
}

void LevelVisual::EnableNPCMinigames(bool enable) {
  for (const auto& minigame : _npcMinigames) {
    if (NPCMinigame* live = minigame.Get()) live->SetActive(enable);
  }
}

}  // namespace towline
