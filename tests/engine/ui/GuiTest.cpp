/*
 * Checks the debug GUI, whose buttons are drawn and tested for a click by the same call. The
 * overlay makes its calls anew in OnGUI and counts how often each button returns true. The tests
 * feed pointer events in and run frames between them, since a press and its release must be seen
 * in turn.
 */
#include "engine/ui/Gui.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

// A debug overlay that counts presses of its one button.
class Overlay : public Behaviour {
 public:
  using Behaviour::Behaviour;
  void OnGUI() override {
    Gui& gui = Ctx().Get<Gui>();
    GuiStyle style;
    style.fontSize = 32;
    style.fontStyle = FontStyle::Bold;
    gui.Label(Rect(10, 10, 100, 34), "FPS: 60", style);
    const float w = static_cast<float>(gui.screenWidth());
    // On the 1080-wide screen this spans x 880 to 1080 and y 20 to 120, so the test's points (980,
    // 60) and (990, 70) are both inside.
    if (gui.Button(Rect(w - 200, 20, 200, 100), "Pause")) ++presses;
    if (gui.Button(Rect(w - 200, 20, 200, 100), "Under")) ++under;
  }
  int presses = 0;
  int under = 0;
};

class GuiTest : public testing::UiFixture {};

TEST_F(GuiTest, ButtonIsTrueOnTheFrameOfTheClickOnly) {
  auto& overlay = Make("overlay").AddComponent<Overlay>();
  Frames(1);
  const auto& commands = ctx.Get<Gui>().commands();
  // One label and two buttons.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].text, "FPS: 60");
  EXPECT_TRUE(commands[0].style.bold());
  input().PointerDown(0, Vector2(980.0f, 60.0f));
  Frames(1);
  EXPECT_EQ(overlay.presses, 0);
  input().PointerUp(0, Vector2(990.0f, 70.0f));
  Frames(1);
  EXPECT_EQ(overlay.presses, 1);
  EXPECT_EQ(overlay.under, 0);  // the first button claims the release
  Frames(3);
  EXPECT_EQ(overlay.presses, 1);
}

TEST_F(GuiTest, PressOutsideOrReleaseOutsideDoesNotClick) {
  auto& overlay = Make("overlay").AddComponent<Overlay>();
  input().AddSource<ScriptedInput>(ctx).Tap(0.0, Vector2(10.0f, 500.0f));
  Frames(3);
  input().PointerDown(0, Vector2(980.0f, 60.0f));
  Frames(1);
  input().PointerUp(0, Vector2(500.0f, 500.0f));
  Frames(1);
  EXPECT_EQ(overlay.presses, 0);
}

}  // namespace
}  // namespace engine
