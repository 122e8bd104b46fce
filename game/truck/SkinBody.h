// The parts of a truck skin made from templates: the body (upgrade
// decorations, particles, stack settings), the wheels, each wheel with its
// optional trail, and the trail itself.
//
// Choices and mends:
//  - The level rule with an empty object list switches nothing; an empty
//    colour list colours nothing. A level below 0 picks the first entry, one
//    beyond the list the last.
//  - A wheel initialised twice keeps one spin (see BaseWheel).
//  - A wheel holds at most one current trail. A finished trail stops
//    emitting, stays where it was drawn under the truck's base, and
//    destroys itself once its ribbon has faded.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/data/Prefab.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/truck/BaseWheel.h"
#include "game/truck/CarsStack.h"
#include "game/truck/PlayerParticlesModule.h"

namespace towline {

class SkinBody : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using Objects = std::vector<engine::Ref<engine::GameObject>>;
  using Renderers = std::vector<engine::Ref<engine::MeshRenderer>>;
  using Colors = std::vector<engine::Color>;

  PlayerParticlesModule& ParticlesModule() { return particlesModule; }
  const towline::StackSettings& StackSettings() const { return stackSettings; }

  void UpgradeSpeedHandler(int level);
  void UpgradeCapacityHandler(int level);
  void UpgradeOfflineProfitHandler(int level);
  static void EnableObjectAndSetColorByLevel(const Objects& objectsToactivate,
                                             const Renderers& renderers, const Colors& colorsToSet,
                                             int upgradeLevel);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("SpeedUpgradeActivateGO", SpeedUpgradeActivateGO);
    v.Field("CapacityUpgradeActivateGO", CapacityUpgradeActivateGO);
    v.Field("OfflineProfitUpgradeActivateGO", OfflineProfitUpgradeActivateGO);
    v.Field("SpeedUpgradeColorableMeshes", SpeedUpgradeColorableMeshes);
    v.Field("SpeedUpgradeLevelColors", SpeedUpgradeLevelColors);
    v.Field("CapacityUpgradeColorableMeshes", CapacityUpgradeColorableMeshes);
    v.Field("CapacityUpgradeLevelColors", CapacityUpgradeLevelColors);
    v.Field("OfflineProfitUpgradeColorableMeshes", OfflineProfitUpgradeColorableMeshes);
    v.Field("OfflineProfitUpgradeLevelColors", OfflineProfitUpgradeLevelColors);
    v.Field("particlesModule", particlesModule);
    v.Field("stackSettings", stackSettings);
  }

  Objects SpeedUpgradeActivateGO;
  Objects CapacityUpgradeActivateGO;
  Objects OfflineProfitUpgradeActivateGO;
  Renderers SpeedUpgradeColorableMeshes;
  Colors SpeedUpgradeLevelColors;
  Renderers CapacityUpgradeColorableMeshes;
  Colors CapacityUpgradeLevelColors;
  Renderers OfflineProfitUpgradeColorableMeshes;
  Colors OfflineProfitUpgradeLevelColors;
  PlayerParticlesModule particlesModule;
  towline::StackSettings stackSettings;
};

// A wheel trail: a trail ribbon that, once detached, fades and goes.
class Trail : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  bool IsDetached() const { return _isDetached; }
  // Re-parents the trail to `parent`, keeping its place in the world, and
  // ends its drawing.
  void Detach(engine::Transform* parent);
  void Update() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_trailRenderer", _trailRenderer);
  }

  engine::Ref<engine::TrailRenderer> _trailRenderer;

 private:
  bool _isDetached = false;
};

class WheelController : public BaseWheel {
 public:
  using BaseWheel::BaseWheel;
  using BaseWheel::Init;

  Trail* CurrentTrail() const { return _currentTrail.Get(); }

  void Init(engine::Transform* basePlayer);
  void DrawTrail();
  void StopDrawTrail();

  template <class V>
  void Visit(V& v) {
    BaseWheel::Visit(v);
    v.Field("_isDrawTrail", _isDrawTrail);
    v.Field("_trailParent", _trailParent);
    v.Field("_trailPrefab", _trailPrefab);
  }

  bool _isDrawTrail = false;
  engine::Ref<engine::Transform> _trailParent;
  engine::AssetRef<engine::Prefab> _trailPrefab;
  engine::Ref<Trail> _currentTrail;
  engine::Ref<engine::Transform> _basePlayer;
};

class SkinWheels : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  const std::vector<engine::Ref<WheelController>>& WheelControllers() const {
    return _wheelControllers;
  }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_wheelControllers", _wheelControllers);
  }

  std::vector<engine::Ref<WheelController>> _wheelControllers;
};

}  // namespace towline
