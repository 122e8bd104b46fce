// The truck's looks: the current skin with its instances, the skin swap, the
// stored skin id, the upgrade levels every skin gets, and the movement
// effects forwarded to the skin's body and wheels. A plain object held by
// the truck; its references are scene data.
//
// Setting a skin: the old instances go, the catalogue's copy for the id (the
// default skin for an unknown id) is made under the two parents, its wheels
// get the base, the kept levels are applied, the id in use is stored as
// "skin_id" (not flushed), `skin {id, carrier}` is reported and `OnSetSkin`
// is raised with a copy of the skin.
//
// Mend: before the old body goes, a towed car riding at its holder point is
// moved to the stack's cars parent (keeping its place), so no listed car is
// destroyed with a skin; the stack re-seats it when it takes the new skin's
// settings. `_carsStack` names the stack for this.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Event.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "game/truck/PlayerSkin.h"

namespace towline {

class VisualModule {
 public:
  static constexpr const char* kSkinIdKey = "skin_id";

  // A copy (instances shared, no subscribers).
  PlayerSkin CurrentSkin() const { return _currentSkin.Clone(); }
  // The catalogue's default skin with the kept levels applied.
  PlayerSkin DefaultSkin() const;
  const std::vector<engine::Ref<WheelController>>& Wheels() const { return _wheels; }

  void Init(engine::Transform* basePlayer);
  void SetSkin(int id);
  void LoadSkin();
  void Save();
  void UpdateSkin(int speedLevel, int capacityLevel, int offlineProfitLevel);

  void StartMoveAnimation();
  void StopMoveAnimation();
  void DrawTrails();
  void StopDrawTrails();
  void SetActiveSuperSpeedPS(bool isActive);
  void RotateWheelsAnimation(float speed);
  void AddCarPS();
  void PlayUpgradeSpeedPS();
  void PlayUpgradeCapacityPS();
  void PlayCrashPS(const engine::Vector3& position);
  void PlayBonusMoneyAnim(int moneyAmount);

  template <class V>
  void Visit(V& v) {
    v.Field("_crashPS", _crashPS);
    v.Field("BonusMoneyAnim", BonusMoneyAnim);
    v.Field("BonusMoneyText", BonusMoneyText);
    v.Field("BonusMoneyTextFormat", BonusMoneyTextFormat);
    v.Field("PlayerSkins", PlayerSkins);
    v.Field("WheelsSkinParent", WheelsSkinParent);
    v.Field("BodySkinParent", BodySkinParent);
    v.Field("_carsStack", _carsStack);
  }

  engine::Ref<engine::ParticleSystem> _crashPS;
  std::vector<engine::Ref<WheelController>> _wheels;
  engine::Ref<engine::Animation> BonusMoneyAnim;
  engine::Ref<engine::TextMesh> BonusMoneyText;
  std::string BonusMoneyTextFormat = "+${0}";
  PlayerSkin _currentSkin;
  engine::AssetRef<PlayerSkinsSO> PlayerSkins;
  engine::Ref<engine::Transform> WheelsSkinParent;
  engine::Ref<engine::Transform> BodySkinParent;
  engine::Ref<CarsStack> _carsStack;
  engine::Event<const PlayerSkin&> OnSetSkin;
  int _currentSpeedLevel = 0;
  int _currentCapacityLevel = 0;
  int _currentOfflineProfitLevel = 0;
  engine::Ref<engine::Transform> _basePlayer;

 private:
  void SetWheels();
  void KeepRidingCars();
  engine::Context* Ctx() const;
};

}  // namespace towline
