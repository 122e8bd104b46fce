// Stats of the truck bought with money: each upgrade keeps a stored level,
// prices the next level by a curve, derives its stat from the level, allows a
// few upgrades per level load paid by a rewarded video, and changes its looks
// per level.
//
// Choices and mends:
//  - Prices are worked in single precision, step by step as the curve gives
//    them, clamped into 0..MaxPrice before they become an int (a float
//    beyond the int range would be undefined there).
//  - A period below 2 counts as 1 however it came (scene data included), so
//    the curve never divides by 0.
//  - A stored level below 1 reads 1. A price that a step can no longer move
//    (0, or a constant growth too small to round to a change) ends the
//    load's walk early: the result is the same, without walking a corrupt
//    level of millions one log line at a time.
//  - `Upgrade()` charges money only from a wallet that holds the price; a
//    level at the int maximum is not raised.
//  - Stats that truncate a float into an int saturate at the int range.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Operations.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"
#include "game/foundation/CallbackList.h"
#include "game/foundation/Sound.h"

namespace towline {

namespace GameSettings {
struct PriceCurve;
struct GameplaySettings;
}  // namespace GameSettings

class UpgradeStageSettings {
 public:
  virtual ~UpgradeStageSettings() = default;

  virtual std::unique_ptr<UpgradeStageSettings> GetClone() const;

  int IncreaseXAdditionPeriod() const {
    return _increaseXAdditionPeriod < 2 ? 1 : _increaseXAdditionPeriod;
  }
  void SetIncreaseXAdditionPeriod(int period) {
    _increaseXAdditionPeriod = period < 2 ? 1 : period;
  }
  // The four curve values of a remote price record.
  void ReadPriceCurve(const GameSettings::PriceCurve& curve);

  template <class V>
  void Visit(V& v) {
    v.Field("UpgradeStatValueStep", UpgradeStatValueStep);
    v.Field("PriceX", PriceX);
    v.Field("_increaseXAdditionPeriod", _increaseXAdditionPeriod);
    v.Field("IncreaseXAdditionValue", IncreaseXAdditionValue);
    v.Field("UpgradeName", UpgradeName);
    v.Field("StartPrice", StartPrice);
    v.Field("UpgradeColor", UpgradeColor);
    v.Field("UpgradeSprite", UpgradeSprite);
    v.Field("Particles", Particles);
    v.Field("NameForGrouping", NameForGrouping);
  }

  float UpgradeStatValueStep = 0.0f;
  float PriceX = 1.0f;
  int _increaseXAdditionPeriod = 1;
  float IncreaseXAdditionValue = 1.0f;
  std::string UpgradeName;
  int StartPrice = 0;
  engine::Color UpgradeColor = engine::Color::White();
  std::string UpgradeSprite;  // sprite asset name
  std::vector<engine::Ref<engine::ParticleSystem>> Particles;
  std::string NameForGrouping;
};

// The price of `level` from the price of the level before it, as the
// record's curve gives it, clamped to 0..maxPrice.
int NextUpgradePrice(int price, int level, const UpgradeStageSettings& settings, int maxPrice);

class Upgradable : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using IntFunction = std::function<int()>;

  virtual void Save();
  virtual void Load(IntFunction playerMoneyCount, IntFunction currentGameLevel);
  virtual void LoadGameSettings() {}

  // Buys one level: with money, or with the rewarded video while the wallet
  // falls short and videos are left (from level 2 on).
  void Upgrade();
  void ResetRVUpgrades() { RVUpgradesLeft = RVUpgradesCount; }
  void SetMeshesColor(const engine::Color& color);

  const std::string& UpgradeName() const { return _settings.UpgradeName; }
  const std::vector<engine::Ref<engine::GameObject>>& ActivateObjects() const {
    return _activateObjects;
  }
  const UpgradeStageSettings& Settings() const { return _settings; }
  UpgradeStageSettings& Settings() { return _settings; }
  int CurrentLevel() const { return _currentLevel; }
  int CurrentPrice() const { return _currentPrice; }
  bool AbleToUpgrade() const;
  bool RvIsAvaible() const;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_activateObjects", _activateObjects);
    v.Field("ColorableMeshes", ColorableMeshes);
    v.Field("_levelColors", _levelColors);
    v.Field("_settings", _settings);
    v.Field("_saveKey", _saveKey);
    v.Field("upgradeSound", upgradeSound);
    v.Field("RVUpgradesCount", RVUpgradesCount);
    v.Field("UpgradeParticles", UpgradeParticles);
    v.Field("onUpgrade", onUpgrade);
    v.Field("AnalyticsId", AnalyticsId);
    v.Field("MaxPrice", MaxPrice);
  }

  std::vector<engine::Ref<engine::GameObject>> _activateObjects;
  std::vector<engine::Ref<engine::Renderer>> ColorableMeshes;
  std::vector<engine::Color> _levelColors;
  UpgradeStageSettings _settings;
  // The level's key in the key-value store; one per upgrade.
  std::string _saveKey;
  SoundModule upgradeSound;
  // The price paid: 0 for a video upgrade.
  CallbackList<int> OnUpgrade;
  CallbackList<int> OnInitialize;
  IntFunction PlayerMoneyCount;
  IntFunction CurrentGameLevel;
  int RVUpgradesCount = 5;
  int RVUpgradesLeft = 5;
  std::vector<engine::Ref<engine::ParticleSystem>> UpgradeParticles;
  engine::EventList onUpgrade;
  std::string AnalyticsId;
  int MaxPrice = 500000;

 protected:
  // The remote document's gameplay settings, or null (with a warning) when
  // there is none.
  const GameSettings::GameplaySettings* RemoteGameplay();
  // A rewarded video; `onFinish` runs only when it finished, and not after
  // this upgrade is gone.
  void RequestVideo(const std::string& placement, std::function<void()> onFinish);

  int _currentLevel = 1;
  int _currentPrice = 0;

 private:
  int GetPriceOnLoad();
  int GetCurrentLevelPrice();
  void LogPrice(int level);
  bool WalletShort() const;
  void UpgradeWithPrice(int price);
  void ShowLevelLooks();
};

class Speed : public Upgradable {
 public:
  using Upgradable::Upgradable;
  void LoadGameSettings() override;
  float CurrentSpeed() const;

  template <class V>
  void Visit(V& v) {
    Upgradable::Visit(v);
    v.Field("StartSpeed", StartSpeed);
  }
  float StartSpeed = 0.0f;
};

class Capacity : public Upgradable {
 public:
  using Upgradable::Upgradable;
  void LoadGameSettings() override;
  int CurrentCapacity() const;

  template <class V>
  void Visit(V& v) {
    Upgradable::Visit(v);
    v.Field("StartCapacity", StartCapacity);
  }
  int StartCapacity = 0;
};

class TowSpeed : public Upgradable {
 public:
  using Upgradable::Upgradable;
  void LoadGameSettings() override;
  // StartSpeed + step * level, kept within 0..limitDefaultSpeed.
  float CurrentSpeed() const;

  template <class V>
  void Visit(V& v) {
    Upgradable::Visit(v);
    v.Field("StartSpeed", StartSpeed);
    v.Field("limitDefaultSpeed", limitDefaultSpeed);
  }
  float StartSpeed = 0.0f;
  float limitDefaultSpeed = 2.0f;
};

}  // namespace towline
