// Panels: the switch-off after the hide clips, a show that cancels it, and
// the screen events; the money counter's chained counts.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/GameplayScreen.h"
#include "game/interface/PanelBase.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

constexpr double kFrame = 0.01;

class PanelBaseTest : public engine::testing::EngineFixture {
 protected:
  PanelBaseTest() { host.SetFrameTime(kFrame); }

  // A clip of that length on an animation of its own; a negative length
  // stands for a player with no animation.
  AnimationPlayer Clip(float length) {
    AnimationPlayer player;
    if (length < 0.0f) return player;
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "clip" + std::to_string(clips_++);
    clip->length = length;
    engine::Animation& animation = Make(clip->name).AddComponent<engine::Animation>();
    animation.AddClip(clip, clip->name);
    player.animation = &animation;
    player.name = clip->name;
    return player;
  }

  double Now() const { return ctx.time().time(); }

  RunEventLog events{ctx};

 private:
  int clips_ = 0;
};

TEST_F(PanelBaseTest, HideSwitchesOffOnceTheHideClipsHaveRunUnlessShownAgain) {
  struct Case {
    std::vector<float> hideClips;  // negative: a player without animation
    double showAgainAt;            // seconds after the hide; negative: never
    double offAt;                  // seconds after the hide; negative: stays on
  };
  const std::vector<Case> cases = {
      {{0.4f, 0.6f}, -1.0, 1.0},
      {{0.4f, 0.6f}, 0.5, -1.0},
      {{}, -1.0, 0.0},
      {{-1.0f, 0.4f}, -1.0, 0.4},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    engine::GameObject& object = Make("panel");
    auto& panel = object.AddComponent<PanelBase>();
    panel.Visual = &Make("visual", &object.transform());
    for (float length : c.hideClips) panel.HideAnimations.push_back(Clip(length));
    std::vector<double> hidden;
    int shown = 0;
    panel.OnHide.Add([&] { hidden.push_back(Now()); });
    panel.OnShow.Add([&] { ++shown; });
    Frames(1);
    events.Clear();

    const double start = Now();
    panel.Hide();
    if (c.offAt == 0.0) {
      EXPECT_FALSE(panel.IsActive());  // at once, inside the call
      EXPECT_EQ(hidden.size(), 1u);
    }
    bool showed = false;
    while (Now() - start < 2.0 - 1e-9) {
      if (!showed && c.showAgainAt >= 0.0 && Now() - start >= c.showAgainAt - 1e-9) {
        panel.Show();
        showed = true;
      }
      Frames(1);
    }
    if (c.offAt < 0.0) {
      EXPECT_TRUE(panel.IsActive());
      EXPECT_TRUE(hidden.empty());
      EXPECT_TRUE(object.activeSelf());
    } else {
      ASSERT_EQ(hidden.size(), 1u);
      EXPECT_NEAR(hidden[0] - start, c.offAt, kFrame + 1e-6);
      EXPECT_FALSE(panel.IsActive());
      EXPECT_TRUE(object.activeSelf());  // the visual goes, not the panel
      const auto screens = events.Named("screen");
      ASSERT_EQ(screens.size(), 1u);
      EXPECT_EQ(screens[0].Text("name"), "visual");
      EXPECT_FALSE(screens[0].Bool("shown"));
    }
    EXPECT_EQ(shown, showed ? 1 : 0);
    ctx.DestroyAllImmediate();
  }
}

class MoneyCounterTest : public engine::testing::EngineFixture {
 protected:
  MoneyCounterTest() {
    engine::GameObject& object = Make("counter");
    counter = &object.AddComponent<GameplayMoneyCounter>();
    text = &Make("text", &object.transform()).AddComponent<engine::Text>();
    counter->_text = text;
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  int Shown() const { return std::stoi(text->text); }

  GameplayMoneyCounter* counter = nullptr;
  engine::Text* text = nullptr;
};

TEST_F(MoneyCounterTest, ANewCountEndsOnItsValueCountedFromTheLastTarget) {
  counter->SetMoneyCount(100, 1.0f);
  Seconds(0.5);
  EXPECT_LT(Shown(), 100);
  counter->AddMoneyCount(50, 1.0f);
  Frames(1);
  EXPECT_GE(Shown(), 100);  // from the first count's target, not the digits shown
  Seconds(2.0);
  EXPECT_EQ(text->text, "150");
  EXPECT_EQ(counter->Count(), 150);

  // A slow count overtaken by an instant one ends on the instant one.
  counter->SetMoneyCount(500, 1.0f);
  Frames(1);
  counter->SetMoneyCount(600, 0.0f);
  EXPECT_EQ(text->text, "600");
  Seconds(2.0);
  EXPECT_EQ(text->text, "600");
}

}  // namespace
}  // namespace towline
