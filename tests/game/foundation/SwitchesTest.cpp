/*
 * Checks the sound and vibration switches, how they load from and write to the store, and the taps
 * that depend on them. The static calls name no context, so they rely on the fixture's being the
 * running one. Both switches are off until Init reads the store, so a test that expects a module's
 * tap calls Init first. Taps are read back from the haptics service and remarks from the context's
 * log. Repeating vibration is checked by letting the host run for a while and counting taps.
 */
#include <vector>

#include "engine/haptics/Haptics.h"
#include "game/foundation/Taptic.h"
#include "game/foundation/TarselGameSettings.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

class SwitchesTest : public testing::FoundationFixture {
 protected:
  engine::Haptics& haptics() { return ctx.Get<engine::Haptics>(); }
};

TEST_F(SwitchesTest, OffUntilInitThenStoredValues) {
  struct Case {
    int sound;  // -1: no key
    int taptic;
    bool soundOn, tapticOn;
  };
  // A missing key turns the switch on at Init, while a stored 2 reads as off just as 0 does.
  const std::vector<Case> cases = {
      {-1, -1, true, true}, {2, 1, false, true}, {0, 0, false, false}, {1, -1, true, true}};
  for (const auto& c : cases) {
    store().DeleteAll();
    // Both switches go off without touching the emptied store, so an on result can only come from
    // Init and not from the row before.
    TarselGameSettings::SetEnableSound(false, false);
    TarselGameSettings::SetEnableTaptic(false, false);
    if (c.sound >= 0) store().SetInt("sound", c.sound);
    if (c.taptic >= 0) store().SetInt("taptic", c.taptic);
    int raised = 0;
    // The handler refers to a local of this pass, so it is removed before the pass ends. Init must
    // load the sound switch without raising the event.
    const auto id = TarselGameSettings::OnEnableSound().Add([&] { ++raised; });
    TarselGameSettings::Init();
    TarselGameSettings::OnEnableSound().Remove(id);
    EXPECT_EQ(TarselGameSettings::IsEnableSound(), c.soundOn) << c.sound;
    EXPECT_EQ(TarselGameSettings::IsEnableTaptic(), c.tapticOn) << c.taptic;
    EXPECT_EQ(raised, 0);
  }
}

TEST_F(SwitchesTest, FreshContextStartsOff) {
  EXPECT_FALSE(TarselGameSettings::IsEnableSound());
  EXPECT_FALSE(TarselGameSettings::IsEnableTaptic());
}

TEST_F(SwitchesTest, SettersWriteWithoutFlushAndRaiseEveryTime) {
  TarselGameSettings::Init();
  // With the store flushed here, the changes pending at the end come from the setters.
  store().Flush();
  std::vector<std::string> calls;
  TarselGameSettings::OnEnableSound().Add([&] { calls.push_back("on"); });
  // The handler reads the switch while it is being called: "off-early" would mean the event was
  // raised before the value changed.
  TarselGameSettings::OnDisableSound().Add(
      [&] { calls.push_back(TarselGameSettings::IsEnableSound() ? "off-early" : "off"); });
  TarselGameSettings::SetEnableSound(false);
  // Switching off what is already off raises the event again, hence two "off" entries.
  TarselGameSettings::SetEnableSound(false);
  TarselGameSettings::SetEnableSound(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"off", "off", "on"}));
  TarselGameSettings::SetEnableTaptic(false);
  // The fallback 7 is a value the switches do not write, so a missing key cannot pass for a stored
  // 0 or 1.
  EXPECT_EQ(store().GetInt("taptic", 7), 0);
  EXPECT_EQ(store().GetInt("sound", 7), 1);
  EXPECT_GT(store().PendingChanges(), 0u);  // written, not flushed
  // A run-only change leaves the store alone.
  TarselGameSettings::SetEnableSound(false, false);
  EXPECT_FALSE(TarselGameSettings::IsEnableSound());
  EXPECT_EQ(store().GetInt("sound", 7), 1);
}

TEST_F(SwitchesTest, TapNeedsVibrationOn) {
  const TapticModule medium(TapticMode::Medium);
  medium.Tap();  // before Init: off
  EXPECT_TRUE(haptics().Taps().empty());
  // While vibration is off the module leaves out its log line as well as the tap.
  EXPECT_EQ(ctx.log().Count("TapticModule::"), 0);
  TarselGameSettings::Init();
  medium.Tap();
  ASSERT_EQ(haptics().Taps().size(), 1u);
  EXPECT_EQ(haptics().Taps()[0].type, engine::HapticType::MediumImpact);
  EXPECT_TRUE(ctx.log().Contains("<color=#00FFFF>TapticModule:: Medium</color>"));
  TapticModule().Tap();  // None: no tap, but the line
  EXPECT_EQ(haptics().Taps().size(), 1u);
  EXPECT_TRUE(ctx.log().Contains("<color=#00FFFF>TapticModule:: None</color>"));
}

TEST_F(SwitchesTest, ModesMapToOnePackageTap) {
  const std::vector<std::pair<TapticMode, engine::HapticType>> table = {
      {TapticMode::Warning, engine::HapticType::Warning},
      {TapticMode::Failure, engine::HapticType::Failure},
      {TapticMode::Success, engine::HapticType::Success},
      {TapticMode::Light, engine::HapticType::LightImpact},
      {TapticMode::Medium, engine::HapticType::MediumImpact},
      {TapticMode::Heavy, engine::HapticType::HeavyImpact},
      {TapticMode::Default, engine::HapticType::Default},
      {TapticMode::Vibrate, engine::HapticType::Vibrate},
      {TapticMode::Selection, engine::HapticType::Selection}};
  for (const auto& [mode, type] : table) {
    // Cleared for each mode, so a size of 1 means this mode made exactly one tap.
    haptics().ClearTaps();
    TapticController::TriggerTaptic(mode);
    ASSERT_EQ(haptics().Taps().size(), 1u);
    EXPECT_EQ(haptics().Taps()[0].type, type);
  }
  haptics().ClearTaps();
  TapticController::TriggerTaptic(TapticMode::None);
  // A value outside the table must behave like None and tap nothing.
  TapticController::TriggerTaptic(static_cast<TapticMode>(42));
  EXPECT_TRUE(haptics().Taps().empty());
  TapticController::SetTapticEnabled(false);
  EXPECT_FALSE(haptics().hapticsActive());
}

TEST_F(SwitchesTest, LongVibrateRepeatsUntilStoppedOrReplaced) {
  TapticController::StartLongVibrate(TapticMode::Light, 0.1f);
  // At one tap every 0.1 s, 0.55 s holds five; the bounds of 5 and 7 leave room for a tap at the
  // start and for frame rounding.
  host.RunSeconds(0.55);
  const int light = haptics().Count(engine::HapticType::LightImpact);
  EXPECT_GE(light, 5);
  EXPECT_LE(light, 7);
  // A mode without a tap stops the running one and starts none.
  TapticController::StartLongVibrate(TapticMode::None, 0.1f);
  host.RunSeconds(0.5);
  EXPECT_EQ(haptics().Count(engine::HapticType::LightImpact), light);
  EXPECT_FALSE(TapticController::longVibrateTween().IsActive());
}

TEST_F(SwitchesTest, LongTapticModuleRemarks) {
  LongTapticModule module;
  module.tapticMode = TapticMode::Heavy;
  // Changing the interval stops the vibration first, and stopping an idle module is what logs the
  // remark. The module then runs at the new 0.2 s.
  module.ChangeInterval(0.2f);  // not vibrating: remark, then starts
  EXPECT_TRUE(ctx.log().Contains("<color=#00FF00>LongTapticModule:: vibration cancelled twice"));
  EXPECT_TRUE(module.isVibrating);
  EXPECT_EQ(module.Interval(), 0.2f);
  // A second start only logs, and the vibration already running goes on: at 0.2 s apart, at least
  // two taps fit into the next 0.5 s.
  module.StartVibrate();
  EXPECT_TRUE(ctx.log().Contains("LongTapticModule:: already vibrating"));
  host.RunSeconds(0.5);
  EXPECT_GE(haptics().Count(engine::HapticType::HeavyImpact), 2);
  module.StopVibrate();
  // Counted after the stop, so an equal count 0.5 s later proves that the repeat has ended.
  const int heavy = haptics().Count(engine::HapticType::HeavyImpact);
  host.RunSeconds(0.5);
  EXPECT_EQ(haptics().Count(engine::HapticType::HeavyImpact), heavy);
}

TEST_F(SwitchesTest, ControllerMarksInitializedAfterAFrame) {
  Make("taptic").AddComponent<TapticController>();
  EXPECT_FALSE(TapticController::IsInitialize());
  // The flag is not set by adding the component; it takes frames to run before it turns true.
  Frames(3);
  EXPECT_TRUE(TapticController::IsInitialize());
}

}  // namespace
}  // namespace towline
