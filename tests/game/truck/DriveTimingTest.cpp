// The drive's timing on the drive scene: hold to accelerate, lift to brake,
// taps, the fly-back near the start and the crate button. Fingers go down
// and up before the first frame whose start reaches their time, a tap's up
// one frame after its down, as a headless run's script does.
#include <algorithm>
#include <map>
#include <optional>

#include "engine/camera/Camera.h"
#include "engine/tween/Ease.h"
#include "tests/support/SceneTest.h"

namespace towline {
namespace {

using Entries = std::vector<RunEventLog::Entry>;

constexpr double kTop = 10.0;  // the drive scene's top speed
constexpr double kFrame = 1.0 / 60.0;
constexpr float kCx = 540.0f;
constexpr float kCy = 960.0f;

struct Step {
  enum Kind { Down, Up, Tap };
  double t;
  Kind kind;
  float x = kCx;
  float y = kCy;
};

class DriveTimingTest : public testing::SceneTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(LoadScene("drive")); }

  // Plays `steps` until `seconds` of game time have passed; each touch is
  // noted with the time of the frame that saw it.
  void Play(std::vector<Step> steps, double seconds) {
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.t < b.t; });
    std::size_t next = 0;
    std::vector<Step> ups;
    while (ctx.time().time() < seconds - 1e-9) {
      std::vector<const char*> seen;
      for (const Step& up : std::exchange(ups, {})) {
        Lift(0, {up.x, up.y});
        seen.push_back("touch_up");
      }
      while (next < steps.size() && steps[next].t <= ctx.time().unscaledTime() + 1e-9) {
        const Step& s = steps[next++];
        if (s.kind == Step::Up) {
          Lift(0, {s.x, s.y});
          seen.push_back("touch_up");
          continue;
        }
        Press(0, {s.x, s.y});
        seen.push_back("touch_down");
        if (s.kind == Step::Tap) ups.push_back(s);
      }
      Frames(1);
      for (const char* ev : seen) touches[ev].push_back(ctx.time().time());
    }
  }

  double TouchTime(const std::string& ev) const {
    const auto it = touches.find(ev);
    return it != touches.end() && !it->second.empty() ? it->second.front() : -1.0;
  }
  // The last truck sample at or before time `t` (samples come only on change).
  std::optional<RunEventLog::Entry> TruckAt(double t) const {
    std::optional<RunEventLog::Entry> last;
    for (const auto& e : events.events()) {
      if (e.name != "truck") continue;
      if (e.t > t + 1e-9) break;
      last = e;
    }
    return last;
  }
  double SpeedAt(double t) const {
    const auto s = TruckAt(t);
    return s ? s->Number("speed") : 0.0;
  }
  static double Eased(double share) {
    return kTop * engine::EaseValue(engine::kDefaultEase, static_cast<float>(share));
  }
  // Taps at the crate's place on the screen, and beside it.
  std::vector<Step> CrateTaps(std::vector<double> over, std::vector<double> beside) {
    std::vector<Step> steps;
    engine::Camera* cam = engine::Camera::main(ctx);
    engine::GameObject* crate = ctx.FindObject("Crate Button");
    EXPECT_NE(cam, nullptr);
    EXPECT_NE(crate, nullptr);
    if (cam == nullptr || crate == nullptr) return steps;
    const engine::Vector3 p = cam->WorldToScreenPoint(crate->transform().position());
    for (double t : over) steps.push_back({t, Step::Tap, p.x, p.y});
    for (double t : beside) steps.push_back({t, Step::Tap, p.x - 250.0f, p.y});
    return steps;
  }

  // From the speed reached at the lift down to 0 over 0.1 s, never above it
  // again.
  void ExpectBrakingFromTheSpeedReached() {
    const double up = TouchTime("touch_up");
    ASSERT_GT(up, 0.0);
    const double reached = SpeedAt(up - kFrame);
    EXPECT_GT(reached, 0.0);
    EXPECT_LT(reached, kTop);
    double peakAfter = 0.0;
    for (const auto& r : events.Named("truck")) {
      if (r.t >= up) peakAfter = std::max(peakAfter, r.Number("speed"));
    }
    EXPECT_LE(peakAfter, reached + 1e-6);
    EXPECT_NEAR(SpeedAt(up - kFrame + 0.05), reached * 0.25, 0.02 * reached + 1e-3);
    EXPECT_EQ(SpeedAt(up - kFrame + 0.1 + 1e-6), 0.0);
  }

  std::map<std::string, std::vector<double>> touches;
};

TEST_F(DriveTimingTest, AHeldFingerReachesTopSpeedOverOneSecondAndLiftingBrakesOverATenth) {
  Play({{0.5, Step::Down}, {2.5, Step::Up}}, 3.5);
  const double down = TouchTime("touch_down");
  ASSERT_GT(down, 0.0);
  // The tween has run one frame when the frame of the touch ends.
  const double start = down - kFrame;
  EXPECT_NEAR(SpeedAt(start + 0.25), Eased(0.25), 0.05);
  EXPECT_NEAR(SpeedAt(start + 0.5), Eased(0.5), 0.05);
  EXPECT_LT(SpeedAt(start + 1.0 - kFrame), kTop);
  EXPECT_DOUBLE_EQ(SpeedAt(start + 1.0 + 1e-6), kTop);

  const double up = TouchTime("touch_up");
  const double brake = up - kFrame;
  EXPECT_NEAR(SpeedAt(brake + 0.05), kTop - Eased(0.5), 0.05);
  EXPECT_GT(SpeedAt(brake + 0.1 - kFrame), 0.0);
  EXPECT_EQ(SpeedAt(brake + 0.1 + 1e-6), 0.0);
  const auto last = TruckAt(3.5);
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->Bool("isMove"));
}

TEST_F(DriveTimingTest, AHoldOfAThirdOfASecondBrakesFromTheSpeedReached) {
  Play({{0.5, Step::Down}, {0.8, Step::Up}}, 1.5);
  ExpectBrakingFromTheSpeedReached();
}

TEST_F(DriveTimingTest, ATapBrakesFromTheSpeedReached) {
  Play({{0.5, Step::Tap}}, 1.5);
  ExpectBrakingFromTheSpeedReached();
}

TEST_F(DriveTimingTest, TheCrateButtonIsClickedByATapOverItAndNotBesideIt) {
  Play(CrateTaps({2.0}, {1.0}), 3.0);
  const Entries clicks = events.Named("button_click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].Text("name"), "Crate Button");
  EXPECT_NEAR(clicks[0].t, 2.0, 2 * kFrame);
}

TEST_F(DriveTimingTest, AFlyBackNearTheStartStopsAtZero) {
  // Drive a few metres, then tap the crate: its click list throws the truck
  // back 20 m.
  std::vector<Step> steps = CrateTaps({1.2}, {});
  steps.push_back({0.2, Step::Down});
  steps.push_back({0.7, Step::Up});
  Play(steps, 3.0);
  ASSERT_EQ(events.Count("button_click"), 1u);
  const double click = events.Named("button_click")[0].t;
  const auto before = TruckAt(click - kFrame);
  ASSERT_TRUE(before);
  const double from = before->Number("pos");
  EXPECT_GT(from, 0.5);
  EXPECT_LT(from, 20.0);
  double lowest = from;
  for (const auto& r : events.Named("truck")) lowest = std::min(lowest, r.Number("pos"));
  EXPECT_EQ(lowest, 0.0);
  const auto last = TruckAt(3.0);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->Number("pos"), 0.0);
  EXPECT_EQ(last->Number("speed"), 0.0);
}

}  // namespace
}  // namespace towline
