// The settings window: the ticks show the stored switches without writing
// them back, and every press flips one switch and stores it unflushed.
#include <string>
#include <vector>

#include "engine/data/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "game/foundation/TarselGameSettings.h"
#include "game/interface/SettingWindow.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

class SettingWindowTest : public engine::testing::EngineFixture {
 protected:
  // Only the sound switch is listened to, which is why the taptic rows below expect nothing
  // raised.
  SettingWindowTest() {
    TarselGameSettings::OnEnableSound(ctx).Add([this] { raised.push_back("sound on"); });
    TarselGameSettings::OnDisableSound(ctx).Add([this] { raised.push_back("sound off"); });
  }

  engine::KeyValueStore& store() { return ctx.Get<engine::KeyValueStore>(); }

  ImageToggle& MakeToggle(const std::string& name) {
    engine::GameObject& object = Make(name);
    auto& toggle = object.AddComponent<ImageToggle>();
    toggle.CheckButton = &object.AddComponent<engine::Button>();
    // The tick is a child object, so it can be switched off without taking the button on the
    // parent with it.
    toggle.CheckObject = &Make(name + " tick", &object.transform());
    return toggle;
  }

  // A window over fresh toggles, set up as the canvas does at start-up.
  SettingWindow& MakeWindow() {
    auto& window = Make("settings").AddComponent<SettingWindow>();
    // Both toggles have to be assigned before Init, which sets their ticks from the stored
    // switches.
    window._tapticToogle = &MakeToggle("taptic");
    window._soundToogle = &MakeToggle("sound");
    window.Init();
    Frames(1);
    return window;
  }

  std::vector<std::string> raised;
};

bool Ticked(const ImageToggle& toggle) { return toggle.CheckObject->activeSelf(); }

TEST_F(SettingWindowTest, TicksShowTheStoredSwitchesAndPressesFlipAndStoreThem) {
  struct Case {
    const char* key;
    bool sound;
    int stored;
    std::vector<std::string> firstPress, secondPress;
  };
  // With sound stored as 0 the first press turns it on and the second off, so the list grows from
  // "sound on" to "sound on", "sound off". Stored as 1, the order is reversed.
  const std::vector<Case> cases = {
      {"sound", true, 0, {"sound on"}, {"sound on", "sound off"}},
      {"sound", true, 1, {"sound off"}, {"sound off", "sound on"}},
      {"taptic", false, 0, {}, {}},
      {"taptic", false, 1, {}, {}},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.key) + " stored " + std::to_string(c.stored);
    // Both switches get the same value, so the untouched one can be checked against the same
    // starting state.
    store().SetInt("sound", c.stored);
    store().SetInt("taptic", c.stored);
    // The flush brings the pending count to zero before the window is made; any write during
    // set-up would then show. The settings are loaded again afterwards so that they hold this
    // row's values.
    store().Flush();
    TarselGameSettings::Init(ctx);
    raised.clear();
    SettingWindow& window = MakeWindow();
    ImageToggle& toggle = *(c.sound ? window._soundToogle : window._tapticToogle);
    ImageToggle& other = *(c.sound ? window._tapticToogle : window._soundToogle);
    const auto isOn = [&] {
      return c.sound ? TarselGameSettings::IsEnableSound(ctx)
                     : TarselGameSettings::IsEnableTaptic(ctx);
    };
    const bool was = c.stored == 1;
    EXPECT_EQ(Ticked(toggle), was) << label;
    EXPECT_EQ(toggle.Active(), was) << label;
    EXPECT_EQ(store().PendingChanges(), 0u) << label;  // set-up writes nothing
    EXPECT_TRUE(raised.empty()) << label;

    toggle.CheckButton->Press();
    EXPECT_EQ(Ticked(toggle), !was) << label;
    EXPECT_EQ(isOn(), !was) << label;
    // The fallback 7 is neither 0 nor 1, so a key that was not stored cannot pass for a switch
    // value.
    EXPECT_EQ(store().GetInt(c.key, 7), was ? 0 : 1) << label;
    EXPECT_GT(store().PendingChanges(), 0u) << label;  // stored, not flushed
    EXPECT_EQ(raised, c.firstPress) << label;
    EXPECT_EQ(Ticked(other), was) << label;  // the other switch is untouched
    EXPECT_EQ(store().GetInt(c.sound ? "taptic" : "sound", 7), c.stored) << label;

    // The second press has to bring back the tick, the setting and the stored number, so a press
    // flips the present state and does not set a fixed one.
    toggle.CheckButton->Press();
    EXPECT_EQ(Ticked(toggle), was) << label;
    EXPECT_EQ(isOn(), was) << label;
    EXPECT_EQ(store().GetInt(c.key, 7), c.stored) << label;
    EXPECT_EQ(raised, c.secondPress) << label;

    // The ticks were read once: a run-only change (an ad muting) leaves them.
    TarselGameSettings::SetEnableSound(ctx, !was, false);
    // The value passed is the opposite of the tick's, so a tick that followed the setting would
    // fail the next check.
    TarselGameSettings::SetEnableTaptic(ctx, !was, false);
    EXPECT_EQ(Ticked(toggle), was) << label;
    ctx.DestroyAllImmediate();
  }
}

}  // namespace
}  // namespace towline
