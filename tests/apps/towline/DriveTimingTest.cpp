// The drive's timing through the headless runner on the drive scene: hold to
// accelerate, lift to brake, taps, the fly-back near the start and the crate
// button.
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/data/SceneManager.h"
#include "engine/tween/Ease.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Events;
using testing::Records;
using testing::SpeedAt;

constexpr double kTop = 10.0;  // the drive scene's top speed
constexpr double kFrame = 1.0 / 60.0;
constexpr float kCx = 540.0f;
constexpr float kCy = 960.0f;

class DriveTimingTest : public ::testing::Test {
 protected:
  // Runs the drive scene for `seconds` with `steps`; `place` may add steps
  // once the scene is there (to tap on objects it shows).
  Records RunDrive(std::vector<ScriptStep> steps, double seconds,
                   const std::function<void(GameRun&, std::vector<ScriptStep>&)>& place = {}) {
    Options o;
    o.headless = true;
    o.scene = testing::DriveSceneIndex();
    o.seconds = seconds;
    GameRun run(o);
    run.KeepRecords(true);
    std::string error;
    EXPECT_TRUE(run.Prepare(false, error)) << error;
    if (place) place(run, steps);
    run.SetSteps(std::move(steps));
    EXPECT_TRUE(run.Run(error)) << error;
    return run.Records();
  }

  static double TimeOf(const Records& all, const std::string& ev, std::size_t n = 0) {
    const Records r = Events(all, ev);
    return r.size() > n ? r[n]["t"].get<double>() : -1.0;
  }
  static double Eased(double share) {
    return kTop * engine::EaseValue(engine::kDefaultEase, static_cast<float>(share));
  }
};

TEST_F(DriveTimingTest, AHeldFingerReachesTopSpeedOverOneSecondAndLiftingBrakesOverATenth) {
  const Records all =
      RunDrive({{0.5, ScriptAction::Down, kCx, kCy, 0}, {2.5, ScriptAction::Up, kCx, kCy, 0}}, 3.5);
  const double down = TimeOf(all, "touch_down");
  ASSERT_GT(down, 0.0);
  // The tween has run one frame when the frame of the touch ends.
  const double start = down - kFrame;
  EXPECT_NEAR(SpeedAt(all, start + 0.25), Eased(0.25), 0.05);
  EXPECT_NEAR(SpeedAt(all, start + 0.5), Eased(0.5), 0.05);
  EXPECT_LT(SpeedAt(all, start + 1.0 - kFrame), kTop);
  EXPECT_DOUBLE_EQ(SpeedAt(all, start + 1.0 + 1e-6), kTop);

  const double up = TimeOf(all, "touch_up");
  const double brake = up - kFrame;
  EXPECT_NEAR(SpeedAt(all, brake + 0.05), kTop - Eased(0.5), 0.05);
  EXPECT_GT(SpeedAt(all, brake + 0.1 - kFrame), 0.0);
  EXPECT_EQ(SpeedAt(all, brake + 0.1 + 1e-6), 0.0);
  const auto last = testing::TruckAt(all, 3.5);
  ASSERT_TRUE(last);
  EXPECT_FALSE((*last)["isMove"].get<bool>());
}

TEST_F(DriveTimingTest, ShortHoldsAndTapsBrakeFromTheSpeedReached) {
  struct Row {
    const char* name;
    std::vector<ScriptStep> steps;
  };
  const std::vector<Row> rows = {
      {"hold of 0.3 s",
       {{0.5, ScriptAction::Down, kCx, kCy, 0}, {0.8, ScriptAction::Up, kCx, kCy, 0}}},
      {"tap", {{0.5, ScriptAction::Tap, kCx, kCy, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Records all = RunDrive(row.steps, 1.5);
    const double up = TimeOf(all, "touch_up");
    ASSERT_GT(up, 0.0);
    const double reached = SpeedAt(all, up - kFrame);
    EXPECT_GT(reached, 0.0);
    EXPECT_LT(reached, kTop);
    // From the speed reached down to 0 over 0.1 s, never above it again.
    double peakAfter = 0.0;
    for (const auto& r : Events(all, "truck")) {
      if (r["t"].get<double>() >= up) peakAfter = std::max(peakAfter, r["speed"].get<double>());
    }
    EXPECT_LE(peakAfter, reached + 1e-6);
    EXPECT_NEAR(SpeedAt(all, up - kFrame + 0.05), reached * 0.25, 0.02 * reached + 1e-3);
    EXPECT_EQ(SpeedAt(all, up - kFrame + 0.1 + 1e-6), 0.0);
  }
}

// Taps at the crate's place on the screen, and beside it.
std::function<void(GameRun&, std::vector<ScriptStep>&)> TapCrate(std::vector<double> over,
                                                                 std::vector<double> beside) {
  return [over, beside](GameRun& run, std::vector<ScriptStep>& steps) {
    engine::Camera* cam = engine::Camera::main(run.context());
    engine::GameObject* crate = run.context().FindObject("Crate Button");
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(crate, nullptr);
    const engine::Vector3 p = cam->WorldToScreenPoint(crate->transform().position());
    for (double t : over) steps.push_back({t, ScriptAction::Tap, p.x, p.y, 0});
    for (double t : beside) steps.push_back({t, ScriptAction::Tap, p.x - 250.0f, p.y, 0});
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.t < b.t; });
  };
}

TEST_F(DriveTimingTest, TheCrateButtonIsClickedByATapOverItAndNotBesideIt) {
  const Records all = RunDrive({}, 3.0, TapCrate({2.0}, {1.0}));
  const Records clicks = Events(all, "button_click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0]["name"], "Crate Button");
  EXPECT_NEAR(clicks[0]["t"].get<double>(), 2.0, 2 * kFrame);
}

TEST_F(DriveTimingTest, AFlyBackNearTheStartStopsAtZero) {
  // Drive a few metres, then tap the crate: its click list throws the truck
  // back 20 m.
  const Records all =
      RunDrive({{0.2, ScriptAction::Down, kCx, kCy, 0}, {0.7, ScriptAction::Up, kCx, kCy, 0}}, 3.0,
               TapCrate({1.2}, {}));
  ASSERT_EQ(Events(all, "button_click").size(), 1u);
  const double click = Events(all, "button_click")[0]["t"].get<double>();
  const auto before = testing::TruckAt(all, click - kFrame);
  ASSERT_TRUE(before);
  const double from = (*before)["pos"].get<double>();
  EXPECT_GT(from, 0.5);
  EXPECT_LT(from, 20.0);
  double lowest = from;
  for (const auto& r : Events(all, "truck")) lowest = std::min(lowest, r["pos"].get<double>());
  EXPECT_EQ(lowest, 0.0);
  const auto last = testing::TruckAt(all, 3.0);
  ASSERT_TRUE(last);
  EXPECT_EQ((*last)["pos"].get<double>(), 0.0);
  EXPECT_EQ((*last)["speed"].get<double>(), 0.0);
}

// Every scene of the build list loads with the game's types and runs.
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
