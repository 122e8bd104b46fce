// The towline binary on the game scene with the default settings, as a new
// player plays the tutorial: hold, lift beside each parked car until its
// ring fills, hold to the crusher, decline the golden crusher's offer and hold
// through its press, confirm the win.
// A second run on the same data folder starts at the next level with the
// tutorial's money in the wallet.
#include <filesystem>
#include <string>

#include "engine/data/AssetRegistry.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Events;
using testing::Records;

std::string GameFile(const std::string& name) {
  return (engine::DefaultAssetRoot() / "game" / name).string();
}

class TutorialRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run = new testing::BinaryRun(TOWLINE_BINARY, "tutorial");
    std::filesystem::create_directories(run->dir / "data");
    first = Play("tutorial-run.json", "first.jsonl", "2026-01-01T00:00:00Z", firstStatus);
    second = Play("restart.json", "second.jsonl", "2026-01-01T00:01:00Z", secondStatus);
  }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
    first = {};
    second = {};
  }

  static Records Play(const std::string& script, const std::string& trace, const std::string& clock,
                      int& status) {
    const std::string path = (run->dir / trace).string();
    status = run->Run("--headless --scene game --script " + GameFile(script) + " --data-dir " +
                      (run->dir / "data").string() + " --clock " + clock + " --trace " + path);
    errors += run->Read("err.txt");
    return testing::ReadTrace(path);
  }

  static inline testing::BinaryRun* run = nullptr;
  static inline Records first;
  static inline Records second;
  static inline int firstStatus = -1;
  static inline int secondStatus = -1;
  static inline std::string errors;
};

TEST_F(TutorialRunTest, TheTutorialHooksItsThreeCarsAndCrushesThemIntoTheWallet) {
  ASSERT_EQ(firstStatus, 0) << errors;
  const Records loads = Events(first, "level_load");
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads[0]["position"], 0);
  const Records starts = Events(first, "level_start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["mode"], "Tutorial");

  const Records hooked = Events(first, "car_hooked");
  ASSERT_EQ(hooked.size(), 3u);
  int hookedValue = 0;
  for (std::size_t i = 0; i < hooked.size(); ++i) {
    EXPECT_EQ(hooked[i]["count"], static_cast<int>(i) + 1);
    hookedValue += hooked[i]["price"].get<int>();
  }
  const Records crushed = Events(first, "crush");
  ASSERT_EQ(crushed.size(), 1u);
  EXPECT_EQ(crushed[0]["cars"], 3);
  const int payout = crushed[0]["money"].get<int>();
  EXPECT_GT(payout, 0);
  EXPECT_LE(payout, hookedValue);
  // What the towed cars were worth when they reached the crusher is what
  // their presses pay.
  const Records levelMoney = Events(first, "level_money");
  ASSERT_FALSE(levelMoney.empty());
  EXPECT_EQ(levelMoney.back()["total"], payout);
  int pressed = 0;
  for (const auto& p : Events(first, "press")) pressed += p["price"].get<int>();
  EXPECT_EQ(pressed, payout);

  const Records money = Events(first, "money");
  ASSERT_FALSE(money.empty());
  EXPECT_EQ(money.back()["total"], payout);
  for (const auto& m : money) EXPECT_EQ(m["reason"], "crusher");
}

TEST_F(TutorialRunTest, TheWinLoadsTheNextPosition) {
  ASSERT_EQ(firstStatus, 0) << errors;
  const Records ends = Events(first, "level_end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["result"], "win");
  EXPECT_EQ(ends[0]["level"], 1);
  const Records loads = Events(first, "level_load");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[1]["position"], 1);
  EXPECT_EQ(loads[1]["index"], 1);
  EXPECT_GE(loads[1]["frame"].get<int>(), ends[0]["frame"].get<int>());
}

TEST_F(TutorialRunTest, ARestartStartsAtTheNextLevelWithTheTutorialsMoney) {
  ASSERT_EQ(secondStatus, 0) << errors;
  const Records crushed = Events(first, "crush");
  ASSERT_EQ(crushed.size(), 1u);
  const Records loads = Events(second, "level_load");
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads[0]["position"], 1);
  EXPECT_EQ(loads[0]["counter"], 1);
  const Records starts = Events(second, "level_start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["level"], 2);
  EXPECT_EQ(starts[0]["mode"], "Core");
  EXPECT_EQ(starts[0]["wallet"], crushed[0]["money"]);
}

}  // namespace
}  // namespace towline::app
