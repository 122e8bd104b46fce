// The towline binary on the game scene's snowy level 2, once with the
// Christmas test document and once with the default one set to start there:
// the truck hooks one car, breaks through the breakable gate, declines the
// golden crusher's offer and holds while the press works. With Christmas on
// the gifts under the press burst as it comes down on the car; with it off
// there are none. Both runs win the level.
#include <string>

#include "engine/data/AssetRegistry.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Records;

// The golden offer's "no" button sits 220 units right of and 200 below the
// centre of the reference screen.
constexpr const char* kScript = R"([
  {"t": 0.5, "do": "tap"}, {"t": 1.5, "do": "down"}, {"t": 16.7, "do": "up"},
  {"t": 19.0, "do": "down"}, {"t": 37.0, "do": "up"},
  {"t": 37.5, "do": "tap", "x": 760, "y": 1160},
  {"t": 38.5, "do": "down"}, {"t": 52.0, "do": "up"},
  {"t": 55.0, "do": "tap"}, {"t": 58.0, "do": "tap"}])";

struct RunResult {
  int status = -1;
  std::string errors;
  Records all;
};

class ChristmasRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const bool christmas : {false, true}) {
      testing::BinaryRun run(TOWLINE_BINARY, christmas ? "christmas_run" : "no_christmas_run");
      run.Write("script.json", kScript);
      const std::string settings =
          christmas ? (engine::DefaultAssetRoot() / "settings/christmas-test.json").string()
                    : testing::SettingsFile(run.dir, [](nlohmann::json& g) {
                        g["levelSubsequence"][0]["levelName"] = 2;
                      });
      const std::string trace = (run.dir / "out.jsonl").string();
      RunResult& r = runs[christmas ? 1 : 0];
      r.status = run.Run("--headless --scene game --remote-settings " + settings + " --script " +
                         (run.dir / "script.json").string() + " --trace " + trace);
      r.errors = run.Read("err.txt");
      r.all = testing::ReadTrace(trace);
    }
  }
  static void TearDownTestSuite() {
    for (RunResult& r : runs) r.all.clear();
  }

  static inline RunResult runs[2];
};

TEST_F(ChristmasRunTest, BothRunsWinTheSnowyLevelThroughItsBreakableGate) {
  for (const RunResult& r : runs) {
    EXPECT_EQ(r.status, 0) << r.errors;
    const Records loads = testing::Events(r.all, "level_load");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads[0]["index"], 2);
    EXPECT_EQ(testing::Events(r.all, "gate").size(), 1u);
    const Records crush = testing::Events(r.all, "crush");
    ASSERT_EQ(crush.size(), 1u);
    EXPECT_EQ(crush[0]["cars"], 1);
    const Records ends = testing::Events(r.all, "level_end");
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends[0]["result"], "win");
  }
}

TEST_F(ChristmasRunTest, TheGiftsUnderThePressBurstOnlyWithChristmasOn) {
  for (const bool christmas : {false, true}) {
    SCOPED_TRACE(christmas ? "christmas" : "default");
    const Records& all = runs[christmas ? 1 : 0].all;
    const Records theme = testing::Events(all, "theme");
    ASSERT_EQ(theme.size(), 1u);
    EXPECT_EQ(theme[0]["christmas"], christmas);
    EXPECT_EQ(theme[0]["type"], christmas ? 3 : 0);
    const Records gifts = testing::Events(all, "gift");
    if (!christmas) {
      EXPECT_TRUE(gifts.empty());
      continue;
    }
    ASSERT_EQ(gifts.size(), 3u);
    EXPECT_EQ(gifts[0]["name"], "Gift A");
    EXPECT_EQ(gifts[1]["name"], "Gift B");
    EXPECT_EQ(gifts[2]["name"], "Gift C");
    // They burst as the ram comes down on the first car, not before.
    const Records pressed = testing::Events(all, "press");
    ASSERT_FALSE(pressed.empty());
    const double press = pressed[0]["t"].get<double>();
    for (const nlohmann::json& g : gifts) {
      EXPECT_LE(g["t"].get<double>(), press);
      EXPECT_GT(g["t"].get<double>(), press - 0.5);
    }
  }
}

}  // namespace
}  // namespace towline::app
