/*
 * Sends the game's events to the analytics service and passes level stages to the progress
 * manager. The event methods differ in their parameters and log line, and all go through Send,
 * which builds the event, closes it, logs it and mirrors it to a run-event listener. The level
 * bridge keeps no state of its own. Both registered components sit in one per-context service but
 * follow opposite rules: AnalyticsEvents keeps the first live instance, GAManager the latest.
 */
#include "game/foundation/AnalyticsEvents.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "engine/data/SceneManager.h"
#include "engine/services/Analytics.h"
#include "engine/services/Progress.h"
#include "game/foundation/DebugX.h"
#include "game/foundation/JsonText.h"
#include "game/foundation/RunEvents.h"
#include "game/foundation/Statics.h"

namespace towline {
namespace {

// Holds the components that answer the Instance and InstObj lookups. A Ref can outlive its
// component, so the lookups test IsAlive and give null for a dead one.
struct AnalyticsStatics : engine::Service {
  explicit AnalyticsStatics(engine::Context&) {}
  engine::Ref<AnalyticsEvents> _instance;
  engine::Ref<GAManager> InstObj;
};

const std::string kSep = "     ";

std::string Shown(const AnalyticsEvents::Text& text) { return text.value_or(""); }
// Gives the word null as real text, which is not the same as an absent parameter. Shown is its
// counterpart for the log line.
std::string OrNull(const AnalyticsEvents::Text& text) { return text.value_or("null"); }

// Ints and strings are numbered separately, each from 0, so the order inside a caller's braces is
// the parameter's position, and reordering them changes what the event reports. An absent string
// still takes up its index.
void Send(engine::Context& context, const std::string& name, std::initializer_list<int> ints,
          std::initializer_list<std::optional<std::string>> strings, const std::string& line) {
  engine::AnalyticsEvent event;
  event.SetName(name);
  int i = 0;
  for (int value : ints) event.SetIntParameter(i++, value);
  i = 0;
  for (const auto& value : strings) event.SetStringParameter(i++, value);
  auto& analytics = context.Get<engine::Analytics>();
  const int key = analytics.AddKeyedEvent(std::move(event));
  // Closed at once because the key is not kept, so nothing could close the event later.
  analytics.CloseKeyedEvent(key);
  DebugX::ColorMessage(context, line, engine::Color::Cyan());
  // The event is already sent and logged here; only the work of building the parameter text is
  // saved when nobody listens.
  if (!RunEvents::Listening(context)) return;
  // The parameters as sent: the whole numbers, then the texts (null when absent).
  std::string params = "[";
  // The opening bracket alone has size 1, so a comma goes before each value but the first. A skin
  // purchase at level 3 with 2 unlocked and no skin id gives [3,2,null].
  for (int value : ints) params += (params.size() > 1 ? "," : "") + std::to_string(value);
  for (const auto& value : strings) {
    if (params.size() > 1) params += ",";
    params += value ? JsonString(*value) : "null";
  }
  RunEvents::Report(context, "analytics", {{"event", name}, {"params", params + "]"}});
}

}  // namespace

AnalyticsEvents* AnalyticsEvents::Instance(engine::Context& context) {
  const AnalyticsStatics& s = context.Get<AnalyticsStatics>();
  return s._instance.IsAlive() ? s._instance.Get() : nullptr;
}

AnalyticsEvents* AnalyticsEvents::Instance() {
  return OnRunning("AnalyticsEvents::Instance", [](engine::Context& c) { return Instance(c); });
}

void AnalyticsEvents::Awake() {
  auto& s = Ctx().Get<AnalyticsStatics>();
  // An entry whose component is gone does not count, so a new instance can take over after the old
  // one was destroyed.
  if (s._instance.IsAlive() && s._instance.Get() != this) {
    Ctx().Destroy(gameObject());
    return;
  }
  s._instance = this;
}

void AnalyticsEvents::OnDestroy() {
  auto& s = Ctx().Get<AnalyticsStatics>();
  // A duplicate being destroyed is not the registered instance and must leave the entry alone.
  if (s._instance.Get() == this) {
    s._instance.Reset();
  }
}

// The ints go out as level, upgradeLevel, cost and balance at 0 to 3, and upgradeId as string 0,
// so the positions do not follow the argument order. The event name is a visited field and may
// differ from its default.
void AnalyticsEvents::UpgradeEvent(int level, const Text& upgradeId, int upgradeLevel, int cost,
                                   int balance) {
  Send(Ctx(), UpgradeEventName, {level, upgradeLevel, cost, balance}, {OrNull(upgradeId)},
       "AnalyticsEvents:: EventName " + UpgradeEventName + kSep + "UpgradeEvent - level " +
           std::to_string(level) + kSep + "upgradeId " + Shown(upgradeId) + kSep + "upgradeLevel " +
           std::to_string(upgradeLevel) + kSep + "cost " + std::to_string(cost) + kSep +
           "balance " + std::to_string(balance));
}

// For level 3, 50 earned, 2 cars and a duration of 40, the ints are 3, 50, 2, 40 and levelId is
// string 0.
void AnalyticsEvents::LevelEndEvent(int levelNum, const Text& levelId, int moneyEarned,
                                    int carsTaken, int duration) {
  Send(Ctx(), LevelEndEventName, {levelNum, moneyEarned, carsTaken, duration}, {OrNull(levelId)},
       "AnalyticsEvents:: EventName " + LevelEndEventName + kSep + "LevelEndEvent - levelNum " +
           std::to_string(levelNum) + kSep + "levelId " + Shown(levelId) + kSep + "moneyEarned " +
           std::to_string(moneyEarned) + kSep + "carsTaken " + std::to_string(carsTaken) + kSep +
           "duration " + std::to_string(duration));
}

// Two strings are sent here, type at 0 and obstacle at 1; swapping them would still compile but
// change the event's meaning.
void AnalyticsEvents::CrashEvent(int levelNum, const Text& type, const Text& obstacle,
                                 int moneyLost) {
  Send(Ctx(), CrashEventName, {levelNum, moneyLost}, {OrNull(type), OrNull(obstacle)},
       "AnalyticsEvents:: EventName " + CrashEventName + kSep + "CrashEvent - levelNum " +
           std::to_string(levelNum) + kSep + "type " + Shown(type) + kSep + "obstacle " +
           Shown(obstacle) + kSep + "moneyLost " + std::to_string(moneyLost));
}

// skinId skips OrNull, so a missing id reaches the event as an absent parameter and the listener
// as a bare null, not as text.
void AnalyticsEvents::SkinPurchaseEvent(int levelNum, int unlockedCount, const Text& skinId) {
  Send(Ctx(), SkinPurchaseEventName, {levelNum, unlockedCount}, {skinId},
       "AnalyticsEvents:: EventName " + SkinPurchaseEventName + kSep +
           "SkinPurchaseEvent - levelNum " + std::to_string(levelNum) + kSep + "unlockedCount " +
           std::to_string(unlockedCount) + kSep + "skinId " + Shown(skinId));
}

void Analytics::Pellaro_Init(engine::Context& context, int gameLogicLevelNumber) {
  context.log().Info("Analytics:: Pellaro_Init: " + std::to_string(gameLogicLevelNumber));
  auto& progress = context.Get<engine::ProgressManager>();
  // Overrides only on a difference, so a second call with the same number does no more than log.
  if (progress.CurrentLevel() != gameLogicLevelNumber) {
    progress.OverrideCurrentLevel(gameLogicLevelNumber);
  }
}

void Analytics::Pellaro_StartLevel(engine::Context& context) {
  auto& progress = context.Get<engine::ProgressManager>();
  context.log().Info("Analytics:: Pellaro_StartLevel: " + std::to_string(progress.CurrentLevel()));
  progress.StartStage(-1);
}

void Analytics::Pellaro_EndLevel(engine::Context& context, bool isWin, int score) {
  auto& progress = context.Get<engine::ProgressManager>();
  context.log().Info("Analytics:: Pellaro_EndLevel: " + std::to_string(progress.CurrentLevel()) +
                     "     isWin: " + (isWin ? "True" : "False") +
                     "    score: " + std::to_string(score));
  // The score is passed on for a loss as well as for a win.
  if (isWin) {
    progress.CompleteStage(1, score, -1);
  } else {
    progress.FailStage(score, -1);
  }
}

void Analytics::Pellaro_Init(int gameLogicLevelNumber) {
  // Forwards to the form that takes a context, so both forms share one body and one log line.
  OnRunning("Analytics::Pellaro_Init",
            [=](engine::Context& c) { Pellaro_Init(c, gameLogicLevelNumber); });
}
void Analytics::Pellaro_StartLevel() {
  OnRunning("Analytics::Pellaro_StartLevel", [](engine::Context& c) { Pellaro_StartLevel(c); });
}
void Analytics::Pellaro_EndLevel(bool isWin, int score) {
  OnRunning("Analytics::Pellaro_EndLevel",
            [=](engine::Context& c) { Pellaro_EndLevel(c, isWin, score); });
}

GAManager* GAManager::InstObj(engine::Context& context) {
  const AnalyticsStatics& s = context.Get<AnalyticsStatics>();
  return s.InstObj.IsAlive() ? s.InstObj.Get() : nullptr;
}

GAManager* GAManager::InstObj() {
  return OnRunning("GAManager::InstObj", [](engine::Context& c) { return InstObj(c); });
}

void GAManager::Awake() {
  // Overwrites without a check: with two managers the newer one answers InstObj while the older
  // stays alive.
  Ctx().Get<AnalyticsStatics>().InstObj = this;
  Ctx().Get<engine::SceneManager>().DontDestroyOnLoad(gameObject());
}

void GAManager::OnDestroy() {
  auto& s = Ctx().Get<AnalyticsStatics>();
  // An older manager destroyed after it was replaced leaves the newer entry in place.
  if (s.InstObj.Get() == this) {
    s.InstObj.Reset();
  }
}

std::string GAManager::StartLevel(int levelNumber) {
  return "level_" + std::to_string(levelNumber);
}

// The outcome and score do not affect the text: level 4 gives level_4 for a win, a loss and
// StartLevel alike.
std::string GAManager::LevelComplete(int levelNumber, bool isWin, int score) {
  (void)isWin;
  (void)score;
  return "level_" + std::to_string(levelNumber);
}

}  // namespace towline
