// The analytics front: the game's four events with positional int and text
// parameters, each sent as a keyed event closed at once and logged in cyan;
// and `Analytics`, the bridge that reports level stages to the services'
// progress manager.
#pragma once

#include <optional>
#include <string>

#include "engine/core/GameObject.h"

namespace towline {

class AnalyticsEvents : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using Text = std::optional<std::string>;  // empty: a missing text

  // The analytics front of the current context, or null.
  static AnalyticsEvents* Instance();

  // A missing text is sent as "null" (the skin id excepted, passed on as
  // missing) and logged empty.
  void UpgradeEvent(int level, const Text& upgradeId, int upgradeLevel, int cost, int balance);
  void LevelEndEvent(int levelNum, const Text& levelId, int moneyEarned, int carsTaken,
                     int duration);
  void CrashEvent(int levelNum, const Text& type, const Text& obstacle, int moneyLost);
  void SkinPurchaseEvent(int levelNum, int unlockedCount, const Text& skinId);

  // A later duplicate destroys its whole object.
  void Awake() override;
  void OnDestroy() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("UpgradeEventName", UpgradeEventName);
    v.Field("LevelEndEventName", LevelEndEventName);
    v.Field("CrashEventName", CrashEventName);
    v.Field("SkinPurchaseEventName", SkinPurchaseEventName);
  }

  std::string UpgradeEventName = "button_upgrade";
  std::string LevelEndEventName = "level_end";
  std::string CrashEventName = "crash";
  std::string SkinPurchaseEventName = "skin_purchase";
};

// The level-stage bridge; used through its static operations only.
class Analytics : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  static void Pellaro_Init(int gameLogicLevelNumber);
  static void Pellaro_StartLevel();
  static void Pellaro_EndLevel(bool isWin, int score);
};

// A dormant analytics component: it keeps its object across scene loads and
// sends nothing.
class GAManager : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  // The last GAManager created in the current context, or null.
  static GAManager* InstObj();

  // Each builds "level_<n>" and sends nothing; the text is returned.
  std::string StartLevel(int levelNumber);
  std::string LevelComplete(int levelNumber, bool isWin, int score);

  void Awake() override;
  void OnDestroy() override;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }
};

}  // namespace towline
