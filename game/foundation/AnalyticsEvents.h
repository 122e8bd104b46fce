// The analytics front: the game's four events with positional int and text
// parameters, each sent as a keyed event closed at once and logged in cyan;
// and `Analytics`, the bridge that reports level stages to the services'
// progress manager. The static operations take the engine context or,
// without one, resolve through the running context (see Statics.h).
#pragma once

#include <optional>
#include <string>

#include "engine/core/GameObject.h"

namespace towline {

class AnalyticsEvents : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using Text = std::optional<std::string>;  // empty: a missing text

  // The analytics front of the context, or null.
  static AnalyticsEvents* Instance(engine::Context& context);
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
  static void Pellaro_Init(engine::Context& context, int gameLogicLevelNumber);
  static void Pellaro_StartLevel(engine::Context& context);
  static void Pellaro_EndLevel(engine::Context& context, bool isWin, int score);

  static void Pellaro_Init(int gameLogicLevelNumber);
  static void Pellaro_StartLevel();
  static void Pellaro_EndLevel(bool isWin, int score);
};

// A dormant analytics component: it keeps its object across scene loads and
// sends nothing.
class GAManager : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  // The last GAManager created in the context, or null.
  static GAManager* InstObj(engine::Context& context);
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
