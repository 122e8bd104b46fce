// The towline binary on the flow scene (a game scene in small over ten level
// scenes of a two-second collecting level and a one-second money shower) with
// the flow settings: the remote order of positions and templates, a killed
// run restarting where its last finished level left it, and offline income
// earned between runs by the run's clock.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/AssetRegistry.h"
#include "engine/data/KeyValueStore.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

std::string FlowFile(const std::string& name) {
  return (engine::DefaultAssetRoot() / "flow" / name).string();
}

class FlowRunTest : public ::testing::Test {
 protected:
  FlowRunTest() { std::filesystem::create_directories(run.dir / "data"); }

  // Runs the flow scene with `script` (a file of assets/flow) on the test's
  // data folder; returns the exit status.
  int Run(const std::string& script, const std::string& trace, const std::string& extra = "") {
    return run.Run("--headless --scene flow --remote-settings " + FlowFile("settings.json") +
                   " --script " + FlowFile(script) + " --data-dir " + data() + " --trace " +
                   (run.dir / trace).string() + " " + extra);
  }
  testing::Records Trace(const std::string& name) const {
    testing::Records all;
    std::ifstream in(run.dir / name);
    for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));
    return all;
  }
  std::string data() const { return (run.dir / "data").string(); }
  void SeedWallet(int money) const {
    engine::Context context;
    auto& store = context.Get<engine::KeyValueStore>();
    store.SetDataDirectory(data());
    store.SetInt("money", money);
    ASSERT_TRUE(store.Flush());
  }

  testing::BinaryRun run{TOWLINE_BINARY, "flow"};
};

TEST_F(FlowRunTest, LevelsFollowTheRemoteOrderOfPositionsAndTemplates) {
  ASSERT_EQ(Run("order.json", "t.jsonl"), 0) << run.Read("err.txt");
  const testing::Records all = Trace("t.jsonl");
  const testing::Records loads = testing::Events(all, "level_load");
  const testing::Records starts = testing::Events(all, "level_start");
  struct Level {
    int position;
    int index;
    const char* mode;
  };
  // Position 2 is shorter and 4, 9 bonus positions (both the money shower
  // here), 7 plays scene 3 with its own entry; the second pass skips 0.
  const Level expected[] = {{0, 0, "Bonus"},       {1, 1, "Bonus"},       {2, 2, "MoneyShower"},
                            {3, 3, "Bonus"},       {4, 4, "MoneyShower"}, {5, 5, "Bonus"},
                            {6, 6, "Bonus"},       {7, 3, "Bonus"},       {8, 8, "Bonus"},
                            {9, 9, "MoneyShower"}, {1, 1, "Bonus"},       {2, 2, "MoneyShower"}};
  ASSERT_GE(loads.size(), std::size(expected));
  ASSERT_GE(starts.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    EXPECT_EQ(loads[i]["position"], expected[i].position);
    EXPECT_EQ(loads[i]["index"], expected[i].index);
    EXPECT_EQ(loads[i]["counter"], i < 10 ? i : i + 1);
    EXPECT_EQ(starts[i]["mode"], expected[i].mode);
    EXPECT_EQ(starts[i]["level"], i + 1);
  }
  EXPECT_EQ(testing::Events(all, "level_end")[0]["result"], "win");
}

TEST_F(FlowRunTest, AKilledRunRestartsAtItsLastFinishedLevelAndWallet) {
  ASSERT_NO_FATAL_FAILURE(SeedWallet(1000));
  // Wins levels 1 and 2, buys speed during level 3, wins it, is killed in 4.
  const int killed = Run("restart-1.json", "first.jsonl");
  EXPECT_TRUE(killed == -1 || killed == 128 + SIGKILL) << killed << run.Read("err.txt");
  const testing::Records first = Trace("first.jsonl");
  ASSERT_EQ(testing::Events(first, "kill").size(), 1u);
  const testing::Records ends = testing::Events(first, "level_end");
  ASSERT_EQ(ends.size(), 3u);
  const testing::Records bought = testing::Events(first, "upgrade");
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0]["name"], "Speed");
  EXPECT_EQ(bought[0]["level"], 2);
  EXPECT_EQ(bought[0]["price"], 100);
  EXPECT_LT(ends[1]["t"].get<double>(), bought[0]["t"].get<double>());
  EXPECT_LT(bought[0]["t"].get<double>(), ends[2]["t"].get<double>());
  const testing::Records money = testing::Events(first, "money");
  ASSERT_EQ(money.size(), 1u);
  EXPECT_EQ(money[0]["delta"], -100);
  EXPECT_EQ(money[0]["reason"], "upgrade");
  EXPECT_EQ(testing::Events(first, "level_start").back()["level"], 4);

  // The next start plays level 4 at position 3 with the wallet after the
  // purchase, and the next speed level costs what level 2 leads to.
  ASSERT_EQ(Run("restart-2.json", "second.jsonl"), 0) << run.Read("err.txt");
  const testing::Records second = Trace("second.jsonl");
  const testing::Records loads = testing::Events(second, "level_load");
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads[0]["position"], 3);
  EXPECT_EQ(loads[0]["counter"], 3);
  const testing::Records starts = testing::Events(second, "level_start");
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts[0]["level"], 4);
  EXPECT_EQ(starts[0]["wallet"], 900);
  const testing::Records next = testing::Events(second, "upgrade");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]["level"], 3);
  EXPECT_EQ(next[0]["price"], 120);
}

TEST_F(FlowRunTest, OfflineIncomeIsEarnedByTheClockAndClaimedOncePerStart) {
  // Run A leaves at 5 s; run B comes back 30 minutes later and claims twice.
  ASSERT_EQ(Run("offline-away.json", "a.jsonl", "--clock 2026-01-01T00:00:00Z"), 0)
      << run.Read("err.txt");
  ASSERT_EQ(Run("offline-claim.json", "b.jsonl", "--clock 2026-01-01T00:30:05Z"), 0)
      << run.Read("err.txt");
  const testing::Records b = Trace("b.jsonl");
  const testing::Records earned = testing::Events(b, "offline_income");
  ASSERT_EQ(earned.size(), 1u);
  EXPECT_EQ(earned[0]["away"], 1800);
  EXPECT_EQ(earned[0]["amount"], 300);
  const testing::Records paid = testing::Events(b, "money");
  ASSERT_EQ(paid.size(), 1u);  // the second tap pays nothing
  EXPECT_EQ(paid[0]["delta"], 300);
  EXPECT_EQ(paid[0]["reason"], "offline");
  EXPECT_TRUE(testing::Events(b, "level_start").empty());  // the claims are above the surface

  // Five hours after B left (at 3 s), the two-hour cap pays 120 intervals.
  ASSERT_EQ(Run("offline-claim.json", "c.jsonl", "--clock 2026-01-01T05:30:08Z"), 0)
      << run.Read("err.txt");
  const testing::Records c = Trace("c.jsonl");
  ASSERT_EQ(testing::Events(c, "offline_income").size(), 1u);
  EXPECT_EQ(testing::Events(c, "offline_income")[0]["away"], 18000);
  EXPECT_EQ(testing::Events(c, "offline_income")[0]["amount"], 1200);
  ASSERT_EQ(testing::Events(c, "money").size(), 1u);
  EXPECT_EQ(testing::Events(c, "money")[0]["delta"], 1200);
  EXPECT_EQ(testing::Events(c, "money")[0]["total"], 1500);
}

}  // namespace
}  // namespace towline::app
