// A level's scenery switcher (`LevelVisual`, a value held by the level) and
// a group of scenery meshes with one mesh and material per scenery set
// (`MeshesGroup`).
//
// A meshes group sets its meshes once its generator has built them (at once
// without a generator); an index beyond its lists takes their last entry, a
// negative one their first. The mesh holders and renderers changed are the
// active ones under the group.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/render/AssetHandle.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/spline/SplineMeshGenerator.h"
#include "game/levels/ObjectsActivator.h"

namespace towline {

class SetTrafficLight;
class NPCMinigame;

class MeshesGroup : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  std::vector<engine::AssetHandle<engine::Mesh>> _avaibleMeshes;
  bool _changeMaterial = false;
  std::vector<engine::AssetHandle<engine::Material>> _avaibleMaterials;
  int _environmentIndexForTestInEditor = 0;
  engine::Ref<engine::SplineMeshGenerator> _generator;
  bool _materialsGenerated = false;

  void Awake() override;
  // Waits for the generator's build, then `SetMeshes`.
  engine::RoutineHandle SetMeshesRoutine(int environmentIndex);
  void SetMeshes(int environmentIndex);
  // Editor operations.
  void InitMeshes(int environmentIndex, bool editMode);
  void ApplyEnvironmentInEditor() { SetMeshes(_environmentIndexForTestInEditor); }
  void RemoveEnvironmentInEditor();
  void SetMaterialAsGenerated() { _materialsGenerated = true; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_avaibleMeshes", _avaibleMeshes);
    v.Field("_changeMaterial", _changeMaterial);
    v.Field("_avaibleMaterials", _avaibleMaterials);
    v.Field("_environmentIndexForTestInEditor", _environmentIndexForTestInEditor);
    v.Field("_generator", _generator);
    v.Field("_materialsGenerated", _materialsGenerated);
  }

 private:
  engine::Routine WaitAndSet(int environmentIndex);
};

class LevelVisual {
 public:
  std::vector<engine::Ref<MeshesGroup>> _meshesGroups;
  std::vector<engine::Ref<SetTrafficLight>> _roadsSwitchers;
  ObjectsActivator switchRoadObjects;
  std::vector<engine::Ref<NPCMinigame>> _npcMinigames;

  virtual ~LevelVisual() = default;
  virtual void SetEnvironment(int environmentIndex);
  void EnableSecondaryRoad(bool enable);
  void EnableNPCMinigames(bool enable);
  void SetNPCMinigames(std::vector<engine::Ref<NPCMinigame>> gates) {
    _npcMinigames = std::move(gates);
  }

  template <class V>
  void Visit(V& v) {
    v.Field("_meshesGroups", _meshesGroups);
    v.Field("_roadsSwitchers", _roadsSwitchers);
    v.Field("switchRoadObjects", switchRoadObjects);
    v.Field("_npcMinigames", _npcMinigames);
  }
};

}  // namespace towline
