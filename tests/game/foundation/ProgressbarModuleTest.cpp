/*
 * Runs a fill bar through simulated time and checks the fill shown, the stored value and the order
 * of callbacks. Init shows a value at once, while a timed SetValue stores its target immediately
 * and lets a tween move the image there, raising the end callbacks when the tween finishes. The
 * bar's events and the callbacks passed to single calls append to one log, so their relative order
 * can be compared as a list.
 */
#include "game/foundation/ProgressbarModule.h"

#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;

class ProgressbarModuleTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    image = &Make("bar").AddComponent<engine::Image>();
    bar.image = image;
    // These listeners hear every fill that completes on this bar, unlike the actions passed to
    // SetValue, which belong to that one fill.
    bar.OnStopFill.Add([this] { log.push_back("stop"); });
    bar.OnMaxFillComplete.Add([this] { log.push_back("max"); });
    bar.OnMinFillComplete.Add([this] { log.push_back("min"); });
  }
  // The text is copied into the action, but the log is reached through the fixture, so the action
  // must not outlive it.
  ProgressbarModule::Action Note(std::string what) {
    return [this, what] { log.push_back(what); };
  }
  // Physics steps of 0.02 s: a frame of 1/60 s runs at most one.
  void Seconds(double s) { host.RunSeconds(s); }

  engine::Image* image = nullptr;
  ProgressbarModule bar;
  Strings log;
};

TEST_F(ProgressbarModuleTest, InitShowsAtOnceWithTheGradientColour) {
  bar.isNeedColorize = true;
  bar.gradient.colorKeys = {{engine::Color(0, 0, 0, 1), 0}, {engine::Color(1, 1, 1, 1), 1}};
  bar.Init(5, 0, 10);
  // 5 lies halfway between 0 and 10, and halfway along a black-to-white gradient red is 0.5 as
  // well.
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
  EXPECT_NEAR(image->color.r, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(bar.CurrentValue(), 5);
  EXPECT_TRUE(log.empty());
}

// One timed fill and the complete log it must leave; an extra, missing or misplaced callback fails
// the case.
struct EndCase {
  float start;
  float target;
  float min, max;
  Strings expected;
};

class ProgressbarEndTest : public ProgressbarModuleTest,
                           public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgressbarEndTest, EndCallbacksByTarget) {
  const EndCase& c = GetParam();
  bar.Init(c.start, c.min, c.max);
  bar.SetValue(c.target, 0.2f, engine::Ease::Linear, false, Note("onMax"), Note("onMin"));
  EXPECT_TRUE(log.empty());  // never inside the call
  // Longer than the 0.2 s fill, so the tween has finished whatever the step boundaries.
  Seconds(0.5);
  EXPECT_EQ(log, c.expected);
}

// The end is judged on the clamped target: 15 in 0 to 10 counts as 10 and raises the maximum
// group, while 5 lies between the ends and raises "stop" alone. Within a group the bar's event
// comes before the action passed to the call.
INSTANTIATE_TEST_SUITE_P(
    Targets, ProgressbarEndTest,
    ::testing::Values(EndCase{0, 15, 0, 10, {"stop", "max", "onMax"}},  // clamped to max
                      EndCase{5, 0, 0, 10, {"stop", "min", "onMin"}},
                      EndCase{0, 5, 0, 10, {"stop"}},
                      EndCase{50, 100, 0, 100, {"stop", "max", "onMax"}},
                      // width 0 (and 1e-6 or less): both groups, maximum first
                      EndCase{3, 3, 3, 3, {"stop", "max", "onMax", "min", "onMin"}},
                      EndCase{0, 1, 1, 1.0000005f, {"stop", "max", "onMax", "min", "onMin"}}));

TEST_F(ProgressbarModuleTest, ZeroWidthRangeNeverDividesByZero) {
  bar.Init(7, 2, 2);
  // With equal ends there is no proportion to work out, so the bar counts as full whatever the
  // value, even for -100.
  EXPECT_EQ(image->fillAmount(), 1.0f);
  EXPECT_EQ(bar.Calculate(-100), 1.0f);
  EXPECT_FALSE(std::isnan(bar.CurrentValue()));
}

TEST_F(ProgressbarModuleTest, ReplacedFillRaisesOnlyTheSecondsCallbacks) {
  bar.Init(0, 0, 1);
  bar.SetValue(1, 0.5f, engine::Ease::Linear, false, Note("firstMax"));
  Seconds(0.1);
  // Arrives 0.1 s into a 0.5 s fill. The single "stop" in the log shows that the replaced fill
  // ends without raising anything.
  bar.SetValue(0, 0.2f, engine::Ease::Linear, false, Note("secondMax"), Note("secondMin"));
  Seconds(1.0);
  EXPECT_EQ(log, (Strings{"stop", "min", "secondMin"}));
  EXPECT_EQ(image->fillAmount(), 0.0f);
}

TEST_F(ProgressbarModuleTest, StopFillLeavesTheFillAndRaisesNothing) {
  bar.Init(0, 0, 1);
  bar.SetValue(1, 1.0f, engine::Ease::Linear);
  Seconds(0.4);
  bar.StopFill();
  const float shown = image->fillAmount();
  // A linear fill of 1 s should be near 0.4 here; the wide bounds leave room for stepping.
  EXPECT_GT(shown, 0.2f);
  EXPECT_LT(shown, 0.6f);
  Seconds(1.0);
  EXPECT_EQ(image->fillAmount(), shown);
  EXPECT_TRUE(log.empty());
  EXPECT_FLOAT_EQ(bar.CurrentValue(), 1.0f);  // the target stays stored
}

TEST_F(ProgressbarModuleTest, AddValueBackToTheMinimum) {
  bar.Init(10, 0, 10);
  bar.AddValue(-4, 0.1f);
  Seconds(0.3);
  EXPECT_EQ(log, (Strings{"stop"}));
  EXPECT_FLOAT_EQ(bar.CurrentValue(), 6);
  // AddValue works from the stored value: 10 - 4 gave 6, and 6 - 6 reaches the minimum, so "min"
  // appears only now.
  bar.AddValue(-6, 0.1f);
  Seconds(0.3);
  EXPECT_EQ(log, (Strings{"stop", "stop", "min"}));
}

TEST_F(ProgressbarModuleTest, SpeedBasedTimingAndZeroSpeed) {
  bar.Init(0, 0, 1);
  double endedAt = -1;
  // With the speed flag set, the second argument is fill per second, so 1 / 2 gives 0.5 s. The
  // start value of -1 makes a callback that never comes fail the check.
  bar.SetValue(1, 2.0f, engine::Ease::Linear, true, [&] { endedAt = ctx.time().time(); });
  Seconds(1.0);
  EXPECT_NEAR(endedAt, 0.5, 0.05);  // a full fill at speed 2
  log.clear();
  bar.SetValue(0, 0.0f, engine::Ease::Linear, true, {}, Note("onMin"));
  Frames(2);
  EXPECT_EQ(log, (Strings{"stop", "min", "onMin"}));  // at once, not never
  EXPECT_EQ(image->fillAmount(), 0.0f);
}

TEST_F(ProgressbarModuleTest, SteppedWithPhysicsAndJudgedOnTheStoredTarget) {
  bar.Init(0, 0, 1);
  std::vector<float> shown;
  bar.OnUpdate.Add([&](float v) { shown.push_back(v); });
  bar.SetValue(1, 0.1f, engine::Ease::Linear);
  // A time scale of 0 halts the physics steps, and the fill advances with those steps.
  ctx.time().SetTimeScale(0);
  Seconds(0.5);
  EXPECT_TRUE(shown.empty());  // no physics step, no fill
  ctx.time().SetTimeScale(1);
  Seconds(0.5);
  ASSERT_FALSE(shown.empty());
  // 0.1 s holds five steps of 0.02 s; the limit leaves a little slack at both ends.
  EXPECT_LE(shown.size(), 7u);  // about one per 0.02 s step
  EXPECT_FLOAT_EQ(shown.back(), 1.0f);

  // A fill tweened on its own is judged against the stored target.
  log.clear();
  // PrintValue moves the fill to 0.3 but leaves the stored value at 1, which is why "max" is
  // raised.
  bar.PrintValue(0.3f, 0.05f);
  Seconds(0.2);
  EXPECT_EQ(log, (Strings{"stop", "max"}));
}

TEST_F(ProgressbarModuleTest, RawSetValueAndColour) {
  bar.Init(0, 0, 10);
  // The one-argument overload writes the fill as given, without scaling by the range: 0.7, not
  // 0.07. It neither changes the stored value nor raises end callbacks.
  bar.SetValue(0.7f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.7f);
  EXPECT_FLOAT_EQ(bar.CurrentValue(), 0);
  Seconds(0.2);
  EXPECT_TRUE(log.empty());
  bar.SetColor(engine::Color::Red());
  EXPECT_EQ(image->color, engine::Color::Red());
}

TEST_F(ProgressbarModuleTest, NoImageAndAFreedModule) {
  ProgressbarModule none;
  EXPECT_FALSE(none.HasImage());
  // Without an image the stored value must still be kept, and no call may touch the missing image.
  none.Init(1, 0, 2);
  none.SetValue(2, 0.1f);
  none.StopFill();
  EXPECT_FLOAT_EQ(none.CurrentValue(), 2);
  {
    // The module dies while its fill is under way but the image lives on, so the tween may keep
    // writing to the image and must not call back into the module.
    auto temporary = std::make_unique<ProgressbarModule>();
    temporary->image = image;
    temporary->Init(0, 0, 1);
    temporary->SetValue(1, 0.1f);
  }
  Seconds(0.3);  // the fill runs on with nobody to call (checked under ASan)
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
}

}  // namespace
}  // namespace towline
