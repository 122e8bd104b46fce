// The towline binary on the game scene, its first position set to each of
// the levels with tolls, forks, traffic and passengers: a driver who stops
// every few seconds (hooking what stands beside it) and taps an offer's left
// button (a toll's pay, a pile's take) drives each through to its crusher,
// and the level ends.
#include <string>
#include <vector>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Records;

// Holds from 1.5 s, then every 7.5 s from 8 s stops for 1.5 s with a tap
// on the left offer button (220 left of and 250 below the centre) midway.
std::string StopAndGoScript() {
  std::string s = R"([{"t": 0.5, "do": "tap"}, {"t": 1.5, "do": "down"}, )"
                  R"({"t": 5.2, "do": "up"}, {"t": 7.2, "do": "down"})";
  double t = 8.0;
  for (int i = 0; i < 12; ++i, t += 7.5) {
    s += R"(, {"t": )" + std::to_string(t + 6.0) + R"(, "do": "up"}, {"t": )" +
         std::to_string(t + 6.5) + R"(, "do": "tap", "x": 320, "y": 1210}, {"t": )" +
         std::to_string(t + 7.5) + R"(, "do": "down"})";
  }
  s += R"(, {"t": )" + std::to_string(t + 1.0) + R"(, "do": "up"}, {"t": )" +
       std::to_string(t + 2.0) + R"(, "do": "tap"}, {"t": )" + std::to_string(t + 5.0) +
       R"(, "do": "tap"}])";
  return s;
}

// The states of `ev`'s records, in order.
std::vector<std::string> States(const Records& all, const char* ev, const char* field) {
  std::vector<std::string> out;
  for (const nlohmann::json& e : testing::Events(all, ev)) out.push_back(e[field]);
  return out;
}

class ShippedLevelRunTest : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelRunTest, TheLevelIsDrivenThroughItsRoadObjectsToItsCrusher) {
  const int k = GetParam();
  testing::BinaryRun run(TOWLINE_BINARY, "shipped_level_" + std::to_string(k));
  run.Write("script.json", StopAndGoScript());
  const std::string settings = testing::SettingsFile(run.dir, [k](nlohmann::json& g) {
    auto& first = g["levelSubsequence"][0];
    first["levelName"] = k;
    first["paygateOnOff"] = g["levelSubsequence"][k]["paygateOnOff"];
  });
  const std::string trace = (run.dir / "out.jsonl").string();
  const int status =
      run.Run("--headless --scene game --remote-settings " + settings + " --script " +
              (run.dir / "script.json").string() + " --trace " + trace);
  ASSERT_EQ(status, 0) << run.Read("err.txt");
  const Records all = testing::ReadTrace(trace);

  const Records loads = testing::Events(all, "level_load");
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads[0]["index"], k);
  EXPECT_EQ(States(all, "toll", "result"), (std::vector<std::string>{"dialogue", "paid"}));
  if (k == 6 || k == 8) {
    EXPECT_EQ(States(all, "pile", "result"), (std::vector<std::string>{"offered", "applied"}));
  }
  if (k >= 6) {
    EXPECT_FALSE(testing::Events(all, "traffic").empty());
  }
  // At 8 the lit crossing stands on the branch, which stays closed.
  if (k == 7) {
    EXPECT_FALSE(testing::Events(all, "light").empty());
  }
  if (k >= 7) {
    EXPECT_FALSE(testing::Events(all, "passenger").empty());
  }
  EXPECT_EQ(testing::Events(all, "crush").size(), 1u);
  const Records ends = testing::Events(all, "level_end");
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(ends[0]["level"], 1);
}

INSTANTIATE_TEST_SUITE_P(Positions, ShippedLevelRunTest, ::testing::Values(5, 6, 7, 8));

}  // namespace
}  // namespace towline::app
