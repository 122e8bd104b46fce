// Every scene of the build list loads with the game's types and runs
// through the headless runner.
#include "engine/data/SceneManager.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

TEST(BuildListTest, EverySceneLoadsAndRuns) {
  engine::Context probe;
  probe.log().SetStderr(false);
  const int count = probe.Get<engine::SceneManager>().sceneCountInBuildSettings();
  ASSERT_GE(count, 1);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    if (probe.Get<engine::SceneManager>().IsEmptySlot(i)) continue;
    Options o;
    o.headless = true;
    o.scene = i;
    o.frames = 5;
    GameRun run(o);
    std::string error;
    ASSERT_TRUE(run.Prepare(false, error)) << error;
    EXPECT_TRUE(run.Run(error)) << error;
  }
}

}  // namespace
}  // namespace towline::app
