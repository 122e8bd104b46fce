// The played run's account: what counts for a level, what counts only in the
// totals, a level that never ends, and the fixed layout of its document.
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/RunEvents.h"
#include "game/testing/PlaySummary.h"

namespace towline {
namespace {

// Plays a made-up run into a PlaySummary and reads back its level records, stall text and JSON.
// The helpers send RunEvents through the same engine context the summary is built on, so the order
// of calls in a test is the course of the run: load, start, what happens on the road, end. Game
// time passes through Seconds, which runs real frames of that context.
class PlaySummaryTest : public ::testing::Test {
 protected:
  PlaySummaryTest() { ctx.log().SetStderr(false); }

  void Seconds(double s) {
    // The added 0.5 rounds to the nearest whole frame: 0.5 s becomes 5.5 and is cut to five frames
    // of 0.1 s.
    for (int i = 0; i < static_cast<int>(s * 10.0 + 0.5); ++i) ctx.Frame(0.1);
  }
  void Money(int delta, int total) {
    RunEvents::Report(ctx, "money", {{"delta", delta}, {"total", total}, {"reason", "test"}});
  }
  void Load(int index) { RunEvents::Report(ctx, "level_load", {{"index", index}, {"scene", 3}}); }
  void Start() { RunEvents::Report(ctx, "level_start", {{"level", 1}, {"mode", "Core"}}); }
  void End(const char* result, int money) {
    RunEvents::Report(ctx, "level_end", {{"level", 1}, {"result", result}, {"money", money}});
  }

  engine::Context ctx;
  // Declared after ctx because it is built from it; members are built in this order and destroyed
  // in reverse.
  PlaySummary summary{ctx};
};

TEST_F(PlaySummaryTest, ALevelCountsFromItsStartToItsEnd) {
  Money(30, 30);  // offline income before any level: the totals only
  Load(4);
  Seconds(2.0);  // the start screen's wait is no level time
  Start();
  RunEvents::Report(ctx, "car_hooked", {{"car", "a"}, {"price", 50}, {"count", 1}});
  RunEvents::Report(ctx, "car_hooked", {{"car", "b"}, {"price", 70}, {"count", 2}});
  RunEvents::Report(ctx, "car_lost", {{"car", "b"}, {"reason", "side"}, {"count", 1}});
  Seconds(3.0);
  Money(120, 150);
  Money(-100, 50);
  End("win", 120);
  Load(5);  // loaded, never ended: left out
  Start();
  RunEvents::Report(ctx, "car_hooked", {{"car", "c"}, {"price", 50}, {"count", 1}});
  Money(10, 60);

  ASSERT_EQ(summary.LevelsDone(), 1);
  const LevelRecord& r = summary.Levels()[0];
  EXPECT_EQ(r.index, 4);
  EXPECT_EQ(r.mode, "Core");
  EXPECT_EQ(r.result, "win");
  EXPECT_NEAR(r.seconds, 3.0, 1e-6);
  EXPECT_EQ(r.hooked, 2);
  EXPECT_EQ(r.lost, 1);
  EXPECT_EQ(r.earned, 120);
  EXPECT_EQ(r.spent, 100);
  EXPECT_EQ(r.levelMoney, 120);
  // The wallet follows the last reported total, even from a level that has not ended.
  EXPECT_EQ(summary.Wallet(), 60);
  const std::string json = summary.Json();
  // Earned is the early 30 plus the level's 120. The unfinished level's 10 and its hooked car stay
  // out.
  EXPECT_NE(
      json.find("\"total\": {\"levels\": 1, \"wins\": 1, \"losses\": 0, \"seconds\": 3.000, "
                "\"hooked\": 2, \"lost\": 1, \"earned\": 150, \"spent\": 100, \"wallet\": 60}"),
      std::string::npos)
      << json;
}

TEST_F(PlaySummaryTest, ALevelThatRunsPastTheLimitIsNamed) {
  EXPECT_EQ(summary.Stalled(10.0), "");
  Load(2);
  Start();
  Seconds(10.0);
  // Reaching the limit is not yet a stall; passing it is.
  EXPECT_EQ(summary.Stalled(10.0), "");
  Seconds(0.5);
  EXPECT_NE(summary.Stalled(10.0).find("level 1 (list index 2"), std::string::npos);
  End("lose", 0);
  EXPECT_EQ(summary.Stalled(10.0), "");
}

TEST_F(PlaySummaryTest, TextsAreQuotedSafely) {
  Load(0);
  RunEvents::Report(ctx, "level_start", {{"level", 1}, {"mode", "Co\"re\n"}});
  End("win", 0);
  const std::string json = summary.Json();
  EXPECT_NE(json.find(R"("mode": "Co\"re\u000a")"), std::string::npos) << json;
}

}  // namespace
}  // namespace towline
