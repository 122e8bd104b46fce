// A run's wall clock: the system clock, or with --clock the given time plus
// the game seconds run.
#include "engine/data/Clock.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

TEST(ClockRunTest, TheClockOptionStartsTheWallClockAndGameTimeMovesIt) {
  Options o;
  o.headless = true;
  o.sceneName = "drive";
  o.frames = 90;  // 1.5 s
  o.clock = "2026-01-01T00:00:00Z";
  GameRun run(o);
  std::string error;
  ASSERT_TRUE(run.Prepare(false, error)) << error;
  auto& clock = run.context().Get<engine::Clock>();
  EXPECT_EQ(clock.NowText(), "2026-01-01T00:00:00Z");
  ASSERT_TRUE(run.Run(error)) << error;
  EXPECT_EQ(engine::MillisecondsBetween(*engine::ParseUtc(o.clock), clock.Now()), 1500);
}

}  // namespace
}  // namespace towline::app
