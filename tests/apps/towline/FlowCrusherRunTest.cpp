// The towline binary on the flow scene with the crusher settings, whose first
// position plays the crusher level: a forbidden car, a car of 100 and one of
// 250 hooked in that order and pressed nearest first into the wallet, then
// the win screen's wheel multiplies the 350 for a video. A skipped video sets
// the needle swinging again and pays nothing; a truck that arrives with
// nothing to crush loses the level.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/data/AssetRegistry.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Records;

std::string FlowFile(const std::string& name) {
  return (engine::DefaultAssetRoot() / "flow" / name).string();
}

struct FlowRun {
  int status = -1;
  std::string errors;
  Records all;
};

// Runs the crusher settings with the script `name` of assets/flow, its last
// step (the quit) replaced by `moreSteps` when given, and `ads` as every
// video's result.
FlowRun RunFlow(const char* tag, const char* name, const char* ads,
                const nlohmann::json& moreSteps = nullptr) {
  testing::BinaryRun run(TOWLINE_BINARY, tag);
  std::string script = FlowFile(name);
  if (!moreSteps.is_null()) {
    std::ifstream in(script);
    nlohmann::json steps = nlohmann::json::parse(in);
    steps.erase(steps.end() - 1);
    for (const auto& step : moreSteps) steps.push_back(step);
    run.Write("script.json", steps.dump());
    script = (run.dir / "script.json").string();
  }
  const std::string trace = (run.dir / "out.jsonl").string();
  FlowRun out;
  out.status =
      run.Run("--headless --scene flow --remote-settings " + FlowFile("crusher-settings.json") +
              " --ads " + ads + " --script " + script + " --trace " + trace);
  out.errors = run.Read("err.txt");
  out.all = testing::ReadTrace(trace);
  return out;
}

Records Opened(const Records& all, const std::string& name) {
  Records out;
  for (const auto& r : testing::Events(all, "screen")) {
    if (r["name"] == name && r["shown"].get<bool>()) out.push_back(r);
  }
  return out;
}

Records MoneyFor(const Records& all, const std::string& reason) {
  Records out;
  for (const auto& r : testing::Events(all, "money")) {
    if (r["reason"] == reason) out.push_back(r);
  }
  return out;
}

Records VideoResults(const Records& all) {
  Records out;
  for (const auto& r : testing::Events(all, "ad_result")) {
    if (r["placement"] == "reward_cash_multiplier") out.push_back(r);
  }
  return out;
}

class FlowCrusherRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    finished = RunFlow("flow_crusher", "crusher-run.json", "finished");
    // A second stop of the needle once the skipped video set it swinging
    // (it then stands over another sector), then the plain confirm.
    skipped = RunFlow("flow_crusher_skip", "crusher-run.json", "skipped",
                      {{{"t", 31.2}, {"do", "tap"}, {"x", 540}, {"y", 1800}},
                       {{"t", 33.0}, {"do", "tap"}},
                       {{"t", 37.0}, {"do", "quit"}}});
    empty = RunFlow("flow_crusher_empty", "crusher-empty.json", "finished");
  }
  static void TearDownTestSuite() {
    finished = {};
    skipped = {};
    empty = {};
  }

  static inline FlowRun finished;
  static inline FlowRun skipped;
  static inline FlowRun empty;
};

TEST_F(FlowCrusherRunTest, TheFirstPositionPlaysTheCrusherLevelInTheCoreMode) {
  for (const FlowRun* run : {&finished, &skipped, &empty}) {
    EXPECT_EQ(run->status, 0) << run->errors;
    const Records loads = testing::Events(run->all, "level_load");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads[0]["position"], 0);
    EXPECT_EQ(loads[0]["index"], 10);
    const Records starts = testing::Events(run->all, "level_start");
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts[0]["mode"], "Core");
  }
}

TEST_F(FlowCrusherRunTest, ThePressPaysTheNearestCarFirstAndTheWinScreenFollows) {
  const Records& all = finished.all;
  const Records hooked = testing::Events(all, "car_hooked");
  ASSERT_EQ(hooked.size(), 3u);
  EXPECT_EQ(hooked[0]["car"], "Forbidden Car");
  EXPECT_EQ(hooked[1]["car"], "Car 100");
  EXPECT_EQ(hooked[2]["car"], "Car 250");
  const Records pressed = testing::Events(all, "press");
  const struct {
    const char* car;
    int price;
    int left;
  } expected[] = {{"Car 250", 250, 2}, {"Car 100", 100, 1}, {"Forbidden Car", 0, 0}};
  ASSERT_EQ(pressed.size(), std::size(expected));
  for (std::size_t i = 0; i < pressed.size(); ++i) {
    SCOPED_TRACE(expected[i].car);
    EXPECT_EQ(pressed[i]["car"], expected[i].car);
    EXPECT_EQ(pressed[i]["price"], expected[i].price);
    EXPECT_EQ(pressed[i]["left"], expected[i].left);
  }
  const Records crusher = MoneyFor(all, "crusher");
  ASSERT_EQ(crusher.size(), 2u);  // the forbidden car pays nothing
  EXPECT_EQ(crusher[0]["delta"], 250);
  EXPECT_EQ(crusher[1]["delta"], 100);
  EXPECT_EQ(crusher[1]["total"], 350);
  const Records crushed = testing::Events(all, "crush");
  ASSERT_EQ(crushed.size(), 1u);
  EXPECT_EQ(crushed[0]["cars"], 3);
  EXPECT_EQ(crushed[0]["money"], 350);

  const Records crusherScreen = Opened(all, "Crusher Screen");
  ASSERT_EQ(crusherScreen.size(), 1u);
  EXPECT_LT(crusherScreen[0]["frame"].get<int>(), pressed[0]["frame"].get<int>());
  const Records win = Opened(all, "Core Win Screen");
  ASSERT_EQ(win.size(), 1u);
  EXPECT_EQ(win[0]["frame"], crushed[0]["frame"]);
  EXPECT_TRUE(Opened(all, "Core Lose Screen").empty());
}

TEST_F(FlowCrusherRunTest, AFinishedVideoPaysTheWheelsExtraOverTheLevelMoney) {
  const Records& all = finished.all;
  const Records wheel = testing::Events(all, "wheel");
  ASSERT_EQ(wheel.size(), 1u);
  // The tap comes 0.7 s into the needle's swing, over the x3 sector (at
  // rest the needle points at x5).
  const float multiplier = wheel[0]["multiplier"].get<float>();
  EXPECT_EQ(multiplier, 3.0f);
  const int multiplied = static_cast<int>(multiplier * 350.0f);
  EXPECT_EQ(wheel[0]["money"], multiplied);
  const Records videos = VideoResults(all);
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0]["result"], "finished");
  const Records extra = MoneyFor(all, "wheel");
  ASSERT_EQ(extra.size(), 1u);
  EXPECT_EQ(extra[0]["delta"], multiplied - 350);
  EXPECT_EQ(extra[0]["total"], multiplied);
  const Records ends = testing::Events(all, "level_end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["result"], "win");
  EXPECT_EQ(ends[0]["money"], multiplied);
  EXPECT_GT(ends[0]["frame"].get<int>(), extra[0]["frame"].get<int>());
  // The won extra flies as coins: their template outlived the level's load.
  EXPECT_EQ(finished.errors.find("moneyPrefab == null"), std::string::npos);
}

TEST_F(FlowCrusherRunTest, ASkippedVideoSwingsTheNeedleAgainAndPaysNoExtra) {
  const Records& all = skipped.all;
  const Records videos = VideoResults(all);
  ASSERT_EQ(videos.size(), 2u);
  for (const auto& v : videos) EXPECT_EQ(v["result"], "skipped");
  const Records wheel = testing::Events(all, "wheel");
  ASSERT_EQ(wheel.size(), 2u);
  // A needle left standing would read the first stop's sector again.
  EXPECT_NE(wheel[0]["multiplier"], wheel[1]["multiplier"]);
  for (const auto& w : wheel) {
    EXPECT_EQ(w["money"], static_cast<int>(w["multiplier"].get<float>() * 350.0f));
  }
  EXPECT_TRUE(MoneyFor(all, "wheel").empty());
  ASSERT_EQ(MoneyFor(all, "crusher").size(), 2u);
  EXPECT_EQ(MoneyFor(all, "crusher")[1]["total"], 350);
  const Records ends = testing::Events(all, "level_end");
  ASSERT_EQ(ends.size(), 1u);  // the plain confirm ends the level
  EXPECT_EQ(ends[0]["result"], "win");
  EXPECT_EQ(ends[0]["money"], 350);
}

TEST_F(FlowCrusherRunTest, AnEmptyArrivalCrushesNothingAndLosesTheLevel) {
  const Records& all = empty.all;
  EXPECT_TRUE(testing::Events(all, "car_hooked").empty());
  const Records crushed = testing::Events(all, "crush");
  ASSERT_EQ(crushed.size(), 1u);
  EXPECT_EQ(crushed[0]["cars"], 0);
  EXPECT_EQ(crushed[0]["money"], 0);
  EXPECT_TRUE(testing::Events(all, "press").empty());
  EXPECT_TRUE(testing::Events(all, "money").empty());
  EXPECT_TRUE(Opened(all, "Core Win Screen").empty());
  ASSERT_EQ(Opened(all, "Core Lose Screen").size(), 1u);
  const Records ends = testing::Events(all, "level_end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["result"], "lose");
  // A loss replays the position.
  const Records loads = testing::Events(all, "level_load");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[1]["position"], 0);
  EXPECT_EQ(loads[1]["index"], 10);
}

}  // namespace
}  // namespace towline::app
