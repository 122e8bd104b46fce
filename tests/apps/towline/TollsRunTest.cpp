// The towline binary on the tolls scene with the toll dialogue and the pile
// of cash switched on: the truck hooks cars of 30 and 40, its full pass ring
// opens the toll dialogue, the free pass is tapped, then pay; at the pile the
// offer's video is tapped, then its refusal; then the truck drives past the
// truck stop, holds at the fork and breaks the gate. A finished video opens
// the barrier without toll and pays 100 when the first coin lands, and the
// pile pays 200; a skipped one leaves the dialogue up, so pay takes the toll
// from the tail car first, and leaves the pile's offer up to be refused.
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Records;

// Screen points of the offers' two buttons (the dialogue's free pass and the
// pile's refusal on the right, pay and take on the left).
constexpr const char* kScript = R"([
  {"t": 0.2, "do": "down"}, {"t": 4.5, "do": "up"},
  {"t": 6.0, "do": "down"}, {"t": 9.8, "do": "up"},
  {"t": 11.5, "do": "down"}, {"t": 15.3, "do": "up"},
  {"t": 17.0, "do": "tap", "x": 760, "y": 1210},
  {"t": 19.0, "do": "tap", "x": 320, "y": 1210},
  {"t": 20.0, "do": "down"}, {"t": 25.5, "do": "up"},
  {"t": 26.0, "do": "tap", "x": 320, "y": 1210},
  {"t": 28.0, "do": "tap", "x": 760, "y": 1210},
  {"t": 29.0, "do": "down"}, {"t": 46.0, "do": "up"}, {"t": 47.0, "do": "quit"}])";

// The default settings document with the toll dialogue, the pile of cash
// and breakable gates switched on.
std::string TollSettings() {
  const char* root = std::getenv("TOWLINE_SOURCE_DIR");
  std::ifstream in(std::string(root != nullptr ? root : ".") + "/assets/settings/game.json");
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) return "{}";
  doc["gameplaySettings"]["gatePopUp"] = true;
  doc["gameplaySettings"]["pileOCash"] = true;
  doc["gameplaySettings"]["paygateOnOff"] = true;
  return doc.dump();
}

struct TollRun {
  int status = -1;
  std::string errors;
  Records all;
};

TollRun RunTolls(const std::string& ads) {
  testing::BinaryRun run(TOWLINE_BINARY, "tolls_" + ads);
  run.Write("script.json", kScript);
  run.Write("settings.json", TollSettings());
  const std::string trace = (run.dir / "out.jsonl").string();
  TollRun out;
  out.status = run.Run("--headless --scene tolls --remote-settings " +
                       (run.dir / "settings.json").string() + " --ads " + ads + " --script " +
                       (run.dir / "script.json").string() + " --trace " + trace);
  out.errors = run.Read("err.txt");
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) out.all.push_back(nlohmann::json::parse(line));
  return out;
}

// The `ev` events whose `key` is `value`.
Records Where(const Records& all, const std::string& ev, const std::string& key,
              const std::string& value) {
  Records out;
  for (const auto& r : testing::Events(all, ev)) {
    if (r[key] == value) out.push_back(r);
  }
  return out;
}

class TollsRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    finished = RunTolls("finished");
    skipped = RunTolls("skipped");
  }
  static void TearDownTestSuite() {
    finished = {};
    skipped = {};
  }

  static inline TollRun finished;
  static inline TollRun skipped;
};

TEST_F(TollsRunTest, BothRunsEndAsScriptedWithBothCarsHooked) {
  for (const TollRun* run : {&finished, &skipped}) {
    EXPECT_EQ(run->status, 0) << run->errors;
    ASSERT_FALSE(run->all.empty());
    EXPECT_EQ(run->all.back()["reason"], "quit");
    const Records hooked = testing::Events(run->all, "car_hooked");
    ASSERT_EQ(hooked.size(), 2u);
    EXPECT_EQ(hooked[0]["price"], 30);
    EXPECT_EQ(hooked[1]["price"], 40);
    EXPECT_TRUE(testing::Events(run->all, "car_lost").empty());
  }
}

TEST_F(TollsRunTest, AFinishedFreePassOpensWithoutTollAndPaysAtTheFirstCoin) {
  const Records& all = finished.all;
  const Records dialogue = Where(all, "toll", "result", "dialogue");
  ASSERT_EQ(dialogue.size(), 1u);
  EXPECT_EQ(dialogue[0]["price"], 50);
  const Records answered = Where(all, "ad_result", "placement", "reward_after_gate");
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0]["result"], "finished");
  const Records free = Where(all, "toll", "result", "free");
  ASSERT_EQ(free.size(), 1u);
  EXPECT_TRUE(Where(all, "toll", "result", "paid").empty()) << "a later tap on pay charges nothing";
  const Records toll = Where(all, "money", "reason", "toll");
  ASSERT_EQ(toll.size(), 1u);
  EXPECT_EQ(toll[0]["delta"], 100);
  // The first coin lands a fly duration (0.5 s) after the video.
  EXPECT_NEAR(toll[0]["t"].get<double>() - free[0]["t"].get<double>(), 0.55, 0.06);
  for (const auto& m : testing::Events(all, "level_money")) {
    EXPECT_GT(m["delta"].get<int>(), -30) << "no toll off the towed cars at frame " << m["frame"];
  }
}

TEST_F(TollsRunTest, AFinishedPileOfferPaysTwoHundred) {
  const Records& all = finished.all;
  const Records offered = Where(all, "pile", "result", "offered");
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0]["reward"], 200);
  EXPECT_EQ(Where(all, "pile", "result", "applied").size(), 1u);
  EXPECT_TRUE(Where(all, "pile", "result", "denied").empty());
  const Records pile = Where(all, "money", "reason", "pile");
  ASSERT_EQ(pile.size(), 1u);
  EXPECT_EQ(pile[0]["delta"], 200);
  EXPECT_EQ(pile[0]["total"], 300);
}

TEST_F(TollsRunTest, ASkippedFreePassLeavesTheDialogueAndPayTakesTheTollFromTheTail) {
  const Records& all = skipped.all;
  const Records answered = Where(all, "ad_result", "placement", "reward_after_gate");
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0]["result"], "skipped");
  EXPECT_TRUE(Where(all, "toll", "result", "free").empty());
  EXPECT_TRUE(Where(all, "money", "reason", "toll").empty());
  const Records paid = Where(all, "toll", "result", "paid");
  ASSERT_EQ(paid.size(), 1u);
  // The dialogue stayed up from the skipped video until the pay tap.
  const Records closed = [&] {
    Records out;
    for (const auto& s : Where(all, "screen", "name", "Toll Dialogue")) {
      if (!s["shown"].get<bool>()) out.push_back(s);
    }
    return out;
  }();
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["frame"], paid[0]["frame"]);
  EXPECT_GT(paid[0]["frame"].get<int>(), answered[0]["frame"].get<int>());
  std::vector<int> tolls;
  for (const auto& m : testing::Events(all, "level_money")) {
    if (m["frame"] == paid[0]["frame"]) tolls.push_back(m["delta"]);
  }
  EXPECT_EQ(tolls, (std::vector<int>{-30, -20}));
}

TEST_F(TollsRunTest, ASkippedPileOfferIsRefusedAfterward) {
  const Records& all = skipped.all;
  EXPECT_TRUE(Where(all, "pile", "result", "applied").empty());
  EXPECT_EQ(Where(all, "pile", "result", "denied").size(), 1u);
  EXPECT_TRUE(Where(all, "money", "reason", "pile").empty());
  EXPECT_EQ(Where(all, "ad_request", "placement", "interstitial_after_gate").size(), 2u)
      << "one after paying, one after refusing";
}

TEST_F(TollsRunTest, TheGateBreaksAtItsHitAndTheTruckDrivesThrough) {
  const Records gate = testing::Events(finished.all, "gate");
  ASSERT_EQ(gate.size(), 1u);
  const double broke = gate[0]["t"].get<double>();
  const auto end = testing::TruckAt(finished.all, 46.0);
  ASSERT_TRUE(end);
  EXPECT_GT((*end)["pos"].get<double>(), 252.0) << "past the gate at 250, hit at " << broke;
}

}  // namespace
}  // namespace towline::app
