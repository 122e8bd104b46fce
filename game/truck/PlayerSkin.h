// A truck skin (a value record: templates, the instances made from them,
// shop values, the upgrade levels last applied and the skin's placement
// settings) and the catalogue of skins, a data asset.
//
// Copies share templates and instances but never the `OnUpdateSkin`
// subscribers (an event copies empty).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Prefab.h"
#include "engine/data/Reflection.h"
#include "game/truck/SkinBody.h"
#include "game/truck/SkinSettings.h"

namespace towline {

class PlayerSkin {
 public:
  static constexpr const char* kNoBodyError = "Body of the skin {0} is not initialized";

  int ID() const { return _id; }
  SkinBody* Body() const { return _body.Get(); }
  SkinWheels* Wheels() const { return _wheels.Get(); }
  float Price() const { return _price; }
  bool IsFree() const { return _isFree; }
  int SpeedLevel() const { return _speedLevel; }
  int CapacityLevel() const { return _capacityLevel; }
  int OfflineProfitLevel() const { return _offlineProfitLevel; }
  towline::SkinSettings SkinSettings() const { return skinSettings; }
  // The body instance's stack settings; defaults without a body.
  towline::StackSettings StackSettings() const;

  void Init(engine::Transform* bodyParent, engine::Transform* wheelsParent);
  void UpdateSkin(int speedLevel, int capacityLevel, int offlineProfitLevel);
  void UpdateSkin();
  void DestroySkin();
  PlayerSkin Clone() const { return *this; }

  void PlayMovePS() const;
  void StopMovePS() const;
  void PlayStopPS() const;
  void PlayAddCarPS() const;
  void PlaySuperSpeedPS() const;
  void StopSuperSpeedPS() const;
  void PlayUpgradeSpeedPS() const;
  void PlayUpgradeCapacityPS() const;

  template <class V>
  void Visit(V& v) {
    v.Field("_id", _id);
    v.Field("BodyPrefab", BodyPrefab);
    v.Field("WheelsPrefab", WheelsPrefab);
    v.Field("_price", _price);
    v.Field("_isFree", _isFree);
    v.Field("_speedLevel", _speedLevel);
    v.Field("_capacityLevel", _capacityLevel);
    v.Field("_offlineProfitLevel", _offlineProfitLevel);
    v.Field("skinSettings", skinSettings);
  }

  int _id = 0;
  engine::AssetRef<engine::Prefab> BodyPrefab;
  engine::AssetRef<engine::Prefab> WheelsPrefab;
  engine::Ref<SkinBody> _body;
  engine::Ref<SkinWheels> _wheels;
  float _price = 0.0f;
  bool _isFree = false;
  int _speedLevel = 0;
  int _capacityLevel = 0;
  int _offlineProfitLevel = 0;
  towline::SkinSettings skinSettings;
  engine::Event<> OnUpdateSkin;

 private:
  void Forward(void (PlayerParticlesModule::*effect)() const) const;
};

class PlayerSkinsSO : public engine::DataAsset {
 public:
  using DataAsset::DataAsset;

  // A copy of the first skin with `id`, else of the default skin.
  PlayerSkin GetSkin(int id) const;
  bool SkinExists(int id) const;
  PlayerSkin SkinDefault() const { return DefaultSkin.Clone(); }

  template <class V>
  void Visit(V& v) {
    DataAsset::Visit(v);
    v.Field("Skins", Skins);
    v.Field("DefaultSkin", DefaultSkin);
  }

  std::vector<PlayerSkin> Skins;
  PlayerSkin DefaultSkin;
};

}  // namespace towline
