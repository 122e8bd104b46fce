/*
 * Checks that each kind of haptic call leaves one tap record and one log line, and that the global
 * switch suppresses both. One parameterized test runs over a table that pairs a call with its
 * expected type and text. A separate test turns the switch off and on again.
 */
#include <functional>
#include <string>

#include "engine/haptics/Haptics.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

struct TapCase {
  std::function<void(Haptics&)> tap;
  HapticType type;
  std::string logged;
};

class HapticsTapTest : public testing::EngineFixture,
                       public ::testing::WithParamInterface<TapCase> {};

TEST_P(HapticsTapTest, EachCallRecordsAndLogsItsKind) {
  // Moves off frame zero, so a tap whose frame was never filled in would fail the check below.
  Frames(3);
  auto& haptics = ctx.Get<Haptics>();
  GetParam().tap(haptics);
  // Must be an ASSERT: the lines below index the first tap.
  ASSERT_EQ(haptics.Taps().size(), 1u);
  EXPECT_EQ(haptics.Taps()[0].type, GetParam().type);
  EXPECT_EQ(haptics.Taps()[0].frame, 3);
  EXPECT_DOUBLE_EQ(haptics.Taps()[0].time, ctx.time().time());
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Info, "haptics: " + GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HapticsTapTest,
    ::testing::Values(
        TapCase{[](Haptics& h) { h.LightImpact(); }, HapticType::LightImpact, "light impact"},
        TapCase{[](Haptics& h) { h.MediumImpact(); }, HapticType::MediumImpact, "medium impact"},
        TapCase{[](Haptics& h) { h.HeavyImpact(); }, HapticType::HeavyImpact, "heavy impact"},
        TapCase{[](Haptics& h) { h.Selection(); }, HapticType::Selection, "selection tick"},
        TapCase{[](Haptics& h) { h.Success(); }, HapticType::Success, "success notification"},
        TapCase{[](Haptics& h) { h.Warning(); }, HapticType::Warning, "warning notification"},
        TapCase{[](Haptics& h) { h.Failure(); }, HapticType::Failure, "failure notification"},
        TapCase{[](Haptics& h) { h.DefaultVibration(); }, HapticType::Default, "default vibration"},
        TapCase{[](Haptics& h) { h.Vibrate(); }, HapticType::Vibrate, "vibration"}));

class HapticsTest : public testing::EngineFixture {};

TEST_F(HapticsTest, GlobalSwitchOffDropsTapsUntilSwitchedBackOn) {
  auto& haptics = ctx.Get<Haptics>();
  haptics.SetHapticsActive(false);
  haptics.HeavyImpact();
  EXPECT_TRUE(haptics.Taps().empty());
  // Searches for the shared prefix alone, so a line for another kind would be caught too.
  EXPECT_FALSE(ctx.log().Contains("haptics:"));
  haptics.SetHapticsActive(true);
  haptics.HeavyImpact();
  haptics.HeavyImpact();
  // Two, not three: the tap made while switched off is dropped, not held for later.
  EXPECT_EQ(haptics.Count(HapticType::HeavyImpact), 2);
}

}  // namespace
}  // namespace engine
