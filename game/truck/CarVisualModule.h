// Chooses and holds a car's look.
//
// By price: the groups in ascending start price (equal starts keep their
// order); the last whose start the price reaches is used, and a random
// template of it is made under `_skinParent`, the old look destroyed first.
// A price below every start takes the lowest group, with a warning. An empty
// chosen group, or no group at all without a placed look, leaves the car
// without a look. With `_useDefaultSkin` a placed look is kept and the groups
// are not consulted.
#pragma once

#include <vector>

#include "engine/data/Prefab.h"
#include "engine/particles/ParticleSystem.h"
#include "game/truck/CarSkin.h"

namespace towline {

struct SkinGroup {
  // A random template; null when the group is empty.
  engine::Prefab* RandomCar() const;
  engine::Prefab* RandomCar(engine::Random& random) const;
  int StartPrice() const { return _startPrice; }

  template <class V>
  void Visit(V& v) {
    v.Field("_carSkins", _carSkins);
    v.Field("_startPrice", _startPrice);
  }

  std::vector<engine::AssetRef<engine::Prefab>> _carSkins;
  int _startPrice = 0;
};

class CarVisualModule : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  CarSkin* CurrentSkin() const { return _currentSkin.Get(); }
  CarSkin* CreateSkin(int price);
  CarSkin* SetRvSkin();
  void InitSkin(bool isForbid);
  void PlayCrashPS(const engine::Vector3& position);
  void DeactivateDeformableColliders();
  void WheelsRotateAnimation(float speed);
  void SetActiveDeformableState(bool isActive);
  void ThrowOutDeformables();
  void RemoveConstrainsDeformables();
  void EnableHighlight(bool enable);
  void DestroyCreatedVisual();
  bool UsesDefaultSkin() const { return _useDefaultSkin; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_useDefaultSkin", _useDefaultSkin);
    v.Field("_currentSkin", _currentSkin);
    v.Field("_skinGroups", _skinGroups);
    v.Field("_highlightedOutlineColor", _highlightedOutlineColor);
    v.Field("_defaultOutlineColor", _defaultOutlineColor);
    v.Field("_crashPS", _crashPS);
    v.Field("_skinParent", _skinParent);
    v.Field("_rvSkinGroup", _rvSkinGroup);
  }

  bool _useDefaultSkin = false;
  engine::Ref<CarSkin> _currentSkin;
  std::vector<SkinGroup> _skinGroups;
  engine::Color _highlightedOutlineColor = engine::Color::White();
  engine::Color _defaultOutlineColor = engine::Color::White();
  engine::Ref<engine::ParticleSystem> _crashPS;
  engine::Ref<engine::Transform> _skinParent;
  SkinGroup _rvSkinGroup;

 private:
  CarSkin* GetSkin(int price);
  const SkinGroup* GroupFor(int price);
  void DestroyOldSkin();
  CarSkin* Make(engine::Prefab& skin);
  template <class F>
  void WithSkin(F&& f) {
    if (CarSkin* skin = _currentSkin.Get()) f(*skin);
  }
};

}  // namespace towline
