// The remote game settings: the typed tree of the settings document the
// services hand out, one field per key, each key spelled exactly as its field
// (misspellings included: strenght, enviromentOnOff, upgradOfflineProfitIncome,
// Offlineincome, Rewardvideo, personinperil, pileOCash). No class sets a
// default of its own: a key the document lacks reads 0, false or empty, and a
// missing nested object or array reads as an empty one, so a reader never
// fails on a short document.
//
// Readers ask for the current document when they read (`ProjectGameSettings::
// Current()`), copy what they need and keep no reference to it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/RemoteSettings.h"

namespace towline::GameSettings {

// Maps every field a record visits, under the name it visits it by.
class MappingVisitor {
 public:
  explicit MappingVisitor(engine::ServerObjectMappings& m) : m_(m) {}
  template <class T>
  void Field(std::string_view key, T& field) {
    m_.Map(key, field);
  }

 private:
  engine::ServerObjectMappings& m_;
};

template <class T>
void MapVisited(engine::ServerObjectMappings& m, T& record) {
  MappingVisitor v(m);
  record.Visit(v);
}

struct Tow : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  int towingSpeed = 0;
  template <class V>
  void Visit(V& v) {
    v.Field("towingSpeed", towingSpeed);
  }
};

struct ChristmasFeatures : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  bool christmasOnOff = false;
  bool enviromentOnOff = false;
  bool xmasCarOnOff = false;
  template <class V>
  void Visit(V& v) {
    v.Field("christmasOnOff", christmasOnOff);
    v.Field("enviromentOnOff", enviromentOnOff);
    v.Field("xmasCarOnOff", xmasCarOnOff);
  }
};

struct LevelSubsequence : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  bool bonusLevelOnOff = false;
  std::string environmentName;
  int levelName = 0;  // index of the level scene this position plays
  bool paygateOnOff = false;
  bool shorterLevelsOnOff = false;
  bool splitRoadOnOff = false;
  template <class V>
  void Visit(V& v) {
    v.Field("bonusLevelOnOff", bonusLevelOnOff);
    v.Field("environmentName", environmentName);
    v.Field("levelName", levelName);
    v.Field("paygateOnOff", paygateOnOff);
    v.Field("shorterLevelsOnOff", shorterLevelsOnOff);
    v.Field("splitRoadOnOff", splitRoadOnOff);
  }
};

struct Cars : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  int price = 0;
  bool rv = false;  // a reward-video car
  template <class V>
  void Visit(V& v) {
    v.Field("price", price);
    v.Field("rv", rv);
  }
};

struct Levels : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  std::vector<Cars> cars;
  template <class V>
  void Visit(V& v) {
    v.Field("cars", cars);
  }
};

// The four price curves share their keys.
struct PriceCurve : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  float increaseAdditionPeriod = 0.0f;
  float increaseAdditionValue = 0.0f;
  float price = 0.0f;
  int startPrice = 0;
  template <class V>
  void Visit(V& v) {
    v.Field("increaseAdditionPeriod", increaseAdditionPeriod);
    v.Field("increaseAdditionValue", increaseAdditionValue);
    v.Field("price", price);
    v.Field("startPrice", startPrice);
  }
};
struct UpgradeSpeedPrice : PriceCurve {};
struct UpgradeStrenghtPrice : PriceCurve {};
struct UpgradeTowSpeedPrice : PriceCurve {};
struct UpgradeOfflineProfitPrice : PriceCurve {};

struct UpgradOfflineProfitIncome : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  int startIncome = 0;
  float upgradeStatValueStep = 0.0f;
  template <class V>
  void Visit(V& v) {
    v.Field("startIncome", startIncome);
    v.Field("upgradeStatValueStep", upgradeStatValueStep);
  }
};

struct OfflineUpgradeStat : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  UpgradOfflineProfitIncome upgradOfflineProfitIncome;
  UpgradeOfflineProfitPrice upgradeOfflineProfitPrice;
  template <class V>
  void Visit(V& v) {
    v.Field("upgradOfflineProfitIncome", upgradOfflineProfitIncome);
    v.Field("upgradeOfflineProfitPrice", upgradeOfflineProfitPrice);
  }
};

struct Offlineincome : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  int generationduration = 0;
  int generationinterval = 0;
  template <class V>
  void Visit(V& v) {
    v.Field("generationduration", generationduration);
    v.Field("generationinterval", generationinterval);
  }
};

struct UnlimitedCapacity : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  bool unlimitedCapacityOnOff = false;
  template <class V>
  void Visit(V& v) {
    v.Field("unlimitedCapacityOnOff", unlimitedCapacityOnOff);
  }
};

struct Rewardvideo : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  std::vector<int> personinperil;  // passenger rewards
  UnlimitedCapacity unlimitedCapacity;
  template <class V>
  void Visit(V& v) {
    v.Field("personinperil", personinperil);
    v.Field("unlimitedCapacity", unlimitedCapacity);
  }
};

struct UpgradeSpeed : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  float startSpeed = 0.0f;
  float upgradeStatValueStep = 0.0f;
  template <class V>
  void Visit(V& v) {
    v.Field("startSpeed", startSpeed);
    v.Field("upgradeStatValueStep", upgradeStatValueStep);
  }
};

// The settings class of the speed group (not the speed upgrade component).
struct Speed : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  float accelerationDownHill = 0.0f;
  float decelerationUpHill = 0.0f;
  UpgradeSpeed upgradeSpeed;
  UpgradeSpeedPrice upgradeSpeedPrice;
  template <class V>
  void Visit(V& v) {
    v.Field("accelerationDownHill", accelerationDownHill);
    v.Field("decelerationUpHill", decelerationUpHill);
    v.Field("upgradeSpeed", upgradeSpeed);
    v.Field("upgradeSpeedPrice", upgradeSpeedPrice);
  }
};

struct Strenght : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  int startStrenght = 0;
  int upgradeStatValueStep = 0;
  UpgradeStrenghtPrice upgradeStrenghtPrice;
  template <class V>
  void Visit(V& v) {
    v.Field("startStrenght", startStrenght);
    v.Field("upgradeStatValueStep", upgradeStatValueStep);
    v.Field("upgradeStrenghtPrice", upgradeStrenghtPrice);
  }
};

struct UpgradeTowSpeed : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  float limitTowSpeed = 0.0f;
  float startTowSpeed = 0.0f;
  float upgradeStatValueTowSpeedStep = 0.0f;
  template <class V>
  void Visit(V& v) {
    v.Field("limitTowSpeed", limitTowSpeed);
    v.Field("startTowSpeed", startTowSpeed);
    v.Field("upgradeStatValueTowSpeedStep", upgradeStatValueTowSpeedStep);
  }
};

// The settings class of the towing-speed group (not the upgrade component).
struct TowSpeed : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  UpgradeTowSpeed upgradeTowSpeed;
  UpgradeTowSpeedPrice upgradeTowSpeedPrice;
  template <class V>
  void Visit(V& v) {
    v.Field("upgradeTowSpeed", upgradeTowSpeed);
    v.Field("upgradeTowSpeedPrice", upgradeTowSpeedPrice);
  }
};

struct GameplaySettings : engine::ServerObject {
  void AddMappings(engine::ServerObjectMappings& m) override { MapVisited(m, *this); }
  GameSettings::Tow Tow;
  bool bonusLevelOnOff = false;
  ChristmasFeatures christmasFeatures;
  std::vector<std::string> environmentName;
  int forceConnectionCooldown = 0;
  bool gatePopUp = false;
  bool goldenCrusher = false;
  int levelOrder = 0;
  std::vector<LevelSubsequence> levelSubsequence;
  std::vector<Levels> levels;
  OfflineUpgradeStat offlineUpgradeStat;
  Offlineincome offlineincome;
  int onboarding = 0;
  bool paygateOnOff = false;
  bool pileOCash = false;
  int ratingPopupCooldown = 0;
  Rewardvideo rewardvideo;
  bool shorterLevelsOnOff = false;
  Speed speed;
  bool speedOnOff = false;
  bool splitRoadOnOff = false;
  Strenght strenght;
  TowSpeed towSpeed;

  template <class V>
  void Visit(V& v) {
    v.Field("Tow", Tow);
    v.Field("bonusLevelOnOff", bonusLevelOnOff);
    v.Field("christmasFeatures", christmasFeatures);
    v.Field("environmentName", environmentName);
    v.Field("forceConnectionCooldown", forceConnectionCooldown);
    v.Field("gatePopUp", gatePopUp);
    v.Field("goldenCrusher", goldenCrusher);
    v.Field("levelOrder", levelOrder);
    v.Field("levelSubsequence", levelSubsequence);
    v.Field("levels", levels);
    v.Field("offlineUpgradeStat", offlineUpgradeStat);
    v.Field("offlineincome", offlineincome);
    v.Field("onboarding", onboarding);
    v.Field("paygateOnOff", paygateOnOff);
    v.Field("pileOCash", pileOCash);
    v.Field("ratingPopupCooldown", ratingPopupCooldown);
    v.Field("rewardvideo", rewardvideo);
    v.Field("shorterLevelsOnOff", shorterLevelsOnOff);
    v.Field("speed", speed);
    v.Field("speedOnOff", speedOnOff);
    v.Field("splitRoadOnOff", splitRoadOnOff);
    v.Field("strenght", strenght);
    v.Field("towSpeed", towSpeed);
  }
};

// The document: server-object type "game".
struct ProjectGameSettings : engine::SettingsDocument {
  void AddMappings(engine::ServerObjectMappings& m) override {
    SettingsDocument::AddMappings(m);
    m.Map("gameplaySettings", gameplaySettings);
  }
  template <class V>
  void Visit(V& v) {
    v.Field("version", version);
    v.Field("gameplaySettings", gameplaySettings);
  }

  // The services' current document as the game's type; null when there is
  // none or it is of another type. Without a context: the running one's.
  static ProjectGameSettings* Current(engine::Context& context);
  static ProjectGameSettings* Current();

  // Values that would stall or break the game, one line each ("key: why");
  // empty for a sound document.
  std::vector<std::string> StallingValues() const;
  // Writes one warning line per stalling value on the context's logger;
  // returns how many.
  int ReportStallingValues(engine::Context& context, std::string_view source) const;

  GameplaySettings gameplaySettings;
};

}  // namespace towline::GameSettings

namespace towline {
using GameSettings::GameplaySettings;
using GameSettings::ProjectGameSettings;
}  // namespace towline
