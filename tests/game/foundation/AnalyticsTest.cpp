/*
 * Each analytics operation is called and then checked in two places: the event the service
 * received and the line written to the log. The first part runs a table of events through the
 * AnalyticsEvents component, comparing name, integer and string parameters and the exact log text.
 * The rest covers event names taken from fields, the single instance rule, and the static stage
 * bridge that passes level starts and ends to the progress manager.
 */
#include "game/foundation/AnalyticsEvents.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"
#include "engine/services/Progress.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using Ints = std::vector<std::optional<int>>;
using Strings = std::vector<std::optional<std::string>>;

class AnalyticsTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override { front = &Make("analytics").AddComponent<AnalyticsEvents>(); }
  // Needs at least one event sent before it is called, since it takes the last element without
  // checking for an empty list.
  const engine::AnalyticsEvent& Last() { return ctx.Get<engine::Analytics>().Sent().back().event; }
  engine::ProgressManager& progress() { return ctx.Get<engine::ProgressManager>(); }

  AnalyticsEvents* front = nullptr;
  // The test body calls the static operations directly.
  engine::Context::Running running{ctx};
};

// `ints` and `strings` hold the expected parameters in the order sent, kept apart by type; an
// empty optional stands for a parameter sent without a value.
struct EventCase {
  std::function<void(AnalyticsEvents&)> send;
  std::string name;
  Ints ints;
  Strings strings;
  std::string line;
};

TEST_F(AnalyticsTest, ParametersAndLogLines) {
  // Absent strings are not treated alike. A missing upgradeId or obstacle is sent as the text
  // "null", while a missing skinId is sent as an empty optional; in the log line all of them leave
  // the place after the label blank.
  const std::vector<EventCase> cases = {
      {[](AnalyticsEvents& a) { a.UpgradeEvent(3, "speed", 4, 250, 1000); }, "button_upgrade",
       Ints{3, 4, 250, 1000}, Strings{"speed"},
       "AnalyticsEvents:: EventName button_upgrade     UpgradeEvent - level 3     upgradeId speed"
       "     upgradeLevel 4     cost 250     balance 1000"},
      {[](AnalyticsEvents& a) { a.UpgradeEvent(1, std::nullopt, 2, 3, 4); }, "button_upgrade",
       Ints{1, 2, 3, 4}, Strings{"null"},
       "AnalyticsEvents:: EventName button_upgrade     UpgradeEvent - level 1     upgradeId "
       "     upgradeLevel 2     cost 3     balance 4"},
      {[](AnalyticsEvents& a) { a.LevelEndEvent(7, "Level7", 480, 5, 63); }, "level_end",
       Ints{7, 480, 5, 63}, Strings{"Level7"},
       "AnalyticsEvents:: EventName level_end     LevelEndEvent - levelNum 7     levelId Level7"
       "     moneyEarned 480     carsTaken 5     duration 63"},
      {[](AnalyticsEvents& a) { a.CrashEvent(2, "side", std::nullopt, 90); }, "crash", Ints{2, 90},
       Strings{"side", "null"},
       "AnalyticsEvents:: EventName crash     CrashEvent - levelNum 2     type side     obstacle "
       "     moneyLost 90"},
      {[](AnalyticsEvents& a) { a.SkinPurchaseEvent(5, 3, std::nullopt); }, "skin_purchase",
       Ints{5, 3}, Strings{std::nullopt},
       "AnalyticsEvents:: EventName skin_purchase     SkinPurchaseEvent - levelNum 5     "
       "unlockedCount 3     skinId "},
  };
  for (const auto& c : cases) {
    // Clears earlier output, so a line from a previous case can't satisfy the check for this one.
    ctx.log().ClearCaptured();
    c.send(*front);
    EXPECT_EQ(Last().name(), c.name);
    EXPECT_EQ(Last().ints(), c.ints) << c.name;
    EXPECT_EQ(Last().strings(), c.strings) << c.name;
    EXPECT_TRUE(ctx.log().Contains("<color=#00FFFF>" + c.line + "</color>")) << c.line;
  }
  EXPECT_EQ(ctx.Get<engine::Analytics>().OpenKeyCount(), 0u);  // every key closed at once
}

TEST_F(AnalyticsTest, EventNamesComeFromTheFields) {
  // The name is read from the field when the event is sent, so a change after creation takes
  // effect.
  front->CrashEventName = "bump";
  front->CrashEvent(1, "stack", "Gate", 0);
  EXPECT_EQ(Last().name(), "bump");
}

TEST_F(AnalyticsTest, DuplicateDestroysItsWholeObject) {
  EXPECT_EQ(AnalyticsEvents::Instance(), front);
  auto& second = Make("second");
  second.AddComponent<AnalyticsEvents>();
  // The whole object goes, not just the component, so anything else placed on a duplicate's object
  // is lost with it.
  EXPECT_TRUE(second.IsDestroyed());
  EXPECT_EQ(AnalyticsEvents::Instance(), front);
}

TEST_F(AnalyticsTest, StageBridge) {
  progress().OverrideCurrentLevel(4);
  // Initialising with the level already current leaves it at 4; the call with 9 below moves the
  // current level to 9.
  Analytics::Pellaro_Init(4);
  EXPECT_TRUE(ctx.log().Contains("Analytics:: Pellaro_Init: 4"));
  EXPECT_EQ(progress().CurrentLevel(), 4);
  Analytics::Pellaro_Init(9);
  EXPECT_EQ(progress().CurrentLevel(), 9);

  Analytics::Pellaro_StartLevel();
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Info, "Analytics:: Pellaro_StartLevel: 9"));
  Analytics::Pellaro_EndLevel(false, 120);
  EXPECT_TRUE(ctx.log().Contains("Analytics:: Pellaro_EndLevel: 9     isWin: False    score: 120"));
  // The lost run did not advance the level, so the second attempt is still logged as level 9.
  Analytics::Pellaro_StartLevel();
  Analytics::Pellaro_EndLevel(true, 300);
  EXPECT_TRUE(ctx.log().Contains("Analytics:: Pellaro_EndLevel: 9     isWin: True    score: 300"));

  const auto& r = progress().Reports();
  // Two runs of start and end give four reports: start, fail, start, complete.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].event, engine::StageEvent::Start);
  EXPECT_EQ(r[0].stage, -1);
  EXPECT_EQ(r[1].event, engine::StageEvent::Fail);
  EXPECT_EQ(r[1].score, 120);
  EXPECT_EQ(r[1].stage, -1);
  EXPECT_EQ(r[3].event, engine::StageEvent::Complete);
  EXPECT_EQ(r[3].score, 300);
  EXPECT_EQ(r[3].levelSize, 1);
  // The win moves the level from 9 to 10, although its log line above still names 9, the level
  // that was played.
  EXPECT_EQ(progress().CurrentLevel(), 10);
}

}  // namespace
}  // namespace towline
