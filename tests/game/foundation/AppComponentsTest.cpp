/*
 * Components that act on their own lifecycle are checked through their side effects: frame rate
 * settings, log lines on enable and disable, and timers that start a wait at chosen lifecycle
 * moments. The timer tests set up the actions first, then trigger the moment and run the host long
 * enough to see every expected firing.
 */
#include "game/foundation/AppComponents.h"

#include <vector>

#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

class AppComponentsTest : public engine::testing::EngineFixture {};

TEST_F(AppComponentsTest, ApplicationControllerSetsRateAndSync) {
  // Starts from 0, so the 1 checked below must come from the component.
  ctx.app().vSyncCount = 0;
  Make("app").AddComponent<ApplicationController>();
  EXPECT_EQ(ctx.app().targetFrameRate, 60);
  EXPECT_EQ(ctx.app().vSyncCount, 1);
}

TEST_F(AppComponentsTest, DebugEnableLogsSwitches) {
  auto& object = Make("Panel");
  object.AddComponent<DebugEnable>();
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "DebugEnable:: Panel    enabled"));
  object.SetActive(false);
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "DebugEnable:: Panel    disabled"));
}

// `flags` combines ActivateType bits; an empty `firesAt` means that nothing may fire.
struct TimerCase {
  std::uint32_t flags;
  float time;
  std::vector<double> firesAt;  // seconds after creation
};

class CustomEditorTimerTest : public engine::testing::EngineFixture,
                              public ::testing::WithParamInterface<TimerCase> {};

TEST_P(CustomEditorTimerTest, FiresOncePerMatchingMoment) {
  const TimerCase& c = GetParam();
  std::vector<double> fired;
  auto& object = Make("timer");
  // The object is inactive while the timer is set up, so creation and enabling happen after the
  // action is in the list and the early moments are not missed.
  object.SetActive(false);
  auto& timer = object.AddComponent<CustomEditorTimer>();
  TimerAction action;
  action.activateType = c.flags;
  action.time = c.time;
  timer.actions.push_back(action);  // a copied event list keeps no code listeners
  timer.actions[0].eventOnTimeOut.AddListener([&] { fired.push_back(ctx.time().time()); });
  object.SetActive(true);  // created and enabled now, started next frame
  host.RunSeconds(2.5);
  // Stops on a wrong count before the loop indexes both lists together.
  ASSERT_EQ(fired.size(), c.firesAt.size());
  for (std::size_t i = 0; i < fired.size(); ++i) {
    // Firing happens on a frame, so the time may be off by up to one frame of 1/60 second.
    EXPECT_NEAR(fired[i], c.firesAt[i], 1.0 / 60 + 1e-6) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CustomEditorTimerTest,
    ::testing::Values(TimerCase{Flag(ActivateType::Enable), 1.0f, {1.0}},
                      // created and enabled: two waits, each from its moment
                      TimerCase{
                          Flag(ActivateType::Awake) | Flag(ActivateType::Enable), 1.0f, {1.0, 1.0}},
                      TimerCase{Flag(ActivateType::Start), 0.5f, {0.5}},
                      TimerCase{Flag(ActivateType::Disable), 0.5f, {}}, TimerCase{0, 0.5f, {}}));

TEST_F(AppComponentsTest, DisableOfComponentOnlyStillFires) {
  int fired = 0;
  auto& timer = Make("timer").AddComponent<CustomEditorTimer>();
  TimerAction action;
  action.activateType = Flag(ActivateType::Disable);
  action.time = 0.2f;
  timer.actions.push_back(action);
  timer.actions[0].eventOnTimeOut.AddListener([&] { ++fired; });
  // Switches off the component alone; its object stays active, and the 0.2 second wait still runs
  // to its end.
  timer.SetEnabled(false);
  host.RunSeconds(0.5);
  EXPECT_EQ(fired, 1);
  // Deactivating the object starts nothing and logs no error.
  timer.SetEnabled(true);
  // Here the object itself goes inactive, and the count must stay at 1 from the first part.
  timer.gameObject().SetActive(false);
  host.RunSeconds(0.5);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(ctx.log().Contains(engine::LogLevel::Error, ""));
}

}  // namespace
}  // namespace towline
