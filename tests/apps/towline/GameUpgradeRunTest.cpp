// The towline binary on the game scene past the tutorial: a tap on an
// upgrade button of the core start screen buys that upgrade once.
#include <filesystem>
#include <string>

#include "engine/data/AssetRegistry.h"
#include "engine/data/KeyValueStore.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

// Seeds a data folder through the engine's key-value store, plays a scripted run of the binary on
// it, then judges the purchases from the trace alone. The upgrade records give the names and
// prices, and the money records have to agree with them.
TEST(GameUpgradeRunTest, ATapOnAnUpgradeButtonBuysItOnce) {
  testing::BinaryRun run(TOWLINE_BINARY, "game_upgrades");
  const std::string data = (run.dir / "data").string();
  {
    // The binary is a separate process and sees only what is on disk, so the seed is flushed
    // first. The scope also ends this context before the run uses the same folder.
    engine::Context context;
    auto& store = context.Get<engine::KeyValueStore>();
    store.SetDataDirectory(data);
    store.SetInt("money", 1000);
    store.SetInt("level", 1);
    ASSERT_TRUE(store.Flush());
  }
  const std::string trace = (run.dir / "t.jsonl").string();
  const std::string script = (engine::DefaultAssetRoot() / "game" / "upgrades.json").string();
  ASSERT_EQ(run.Run("--headless --scene game --clock 2026-01-01T00:00:00Z --data-dir " + data +
                    " --script " + script + " --trace " + trace),
            0)
      << run.Read("err.txt");
  const testing::Records all = testing::ReadTrace(trace);
  const testing::Records upgrades = testing::Events(all, "upgrade");
  ASSERT_EQ(upgrades.size(), 2u);
  EXPECT_EQ(upgrades[0]["name"], "Capacity");
  EXPECT_EQ(upgrades[0]["level"], 2);
  EXPECT_EQ(upgrades[1]["name"], "Towing Speed");
  const testing::Records money = testing::Events(all, "money");
  ASSERT_EQ(money.size(), 2u);
  EXPECT_EQ(money[0]["delta"], -upgrades[0]["price"].get<int>());
  // Prices come from the trace, not from constants: with prices of 100 and 120, the second total
  // would have to be 1000 - 100 - 120 = 780.
  EXPECT_EQ(money[1]["total"],
            1000 - upgrades[0]["price"].get<int>() - upgrades[1]["price"].get<int>());
}

}  // namespace
}  // namespace towline::app
