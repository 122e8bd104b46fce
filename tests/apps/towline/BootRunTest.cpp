// The towline binary without --scene: the boot scene fills its bar for a
// second, loads the game scene in the background and hands over to it,
// whose first level load follows.
#include <string>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Events;
using testing::Records;

TEST(BootRunTest, ABareRunBootsIntoTheGameSceneAndLoadsTheFirstLevel) {
  testing::BinaryRun run(TOWLINE_BINARY, "boot");
  const std::string trace = (run.dir / "b.jsonl").string();
  ASSERT_EQ(run.Run("--headless --seconds 6 --trace " + trace), 0) << run.Read("err.txt");
  const Records all = testing::ReadTrace(trace);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0]["ev"], "start");
  EXPECT_EQ(all[0]["sceneName"], "boot");
  const Records boot = Events(all, "boot");
  ASSERT_EQ(boot.size(), 3u);
  EXPECT_EQ(boot[0]["phase"], "delay");
  EXPECT_DOUBLE_EQ(boot[0]["t"].get<double>(), 0.0);
  EXPECT_EQ(boot[1]["phase"], "load");
  EXPECT_NEAR(boot[1]["t"].get<double>(), 1.0, 0.02);
  EXPECT_EQ(boot[2]["phase"], "done");
  const Records loads = Events(all, "level_load");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0]["position"], 0);
  EXPECT_GE(loads[0]["frame"].get<int>(), boot[2]["frame"].get<int>());
}

}  // namespace
}  // namespace towline::app
