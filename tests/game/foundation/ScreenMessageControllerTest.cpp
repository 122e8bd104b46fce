/*
 * Tests the debug overlay through its static operations, its drawn Gui commands and scripted
 * pointer input. Messages and time markers are accepted only while an overlay exists with
 * debugging on; they are then listed, drawn as rows, and dropped by age or by number. The fixture
 * keeps its context marked as running, since the static calls take no context argument. The last
 * test covers two small components that keep their objects across scene loads.
 */
#include "game/foundation/ScreenMessageController.h"

#include <string>

#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Gui.h"
#include "game/foundation/AnalyticsEvents.h"
#include "game/foundation/AppComponents.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

class ScreenMessageControllerTest : public engine::testing::EngineFixture {
 protected:
  ScreenMessageController& Overlay(bool showDebug = true) {
    auto& object = Make("overlay");
    // The object is inactive while the component is added, so showDebug is set before activation
    // runs the overlay's start-up code.
    object.SetActive(false);
    auto& overlay = object.AddComponent<ScreenMessageController>();
    overlay.showDebug = showDebug;
    object.SetActive(true);
    return overlay;
  }
  void Tap(engine::Vector2 at) {
    auto& input = ctx.Get<engine::Input>();
    // Press and release fall on separate frames, so input read once per frame sees both the down
    // and the up.
    input.PointerDown(0, at);
    Frames(1);
    input.PointerUp(0, at);
    Frames(1);
  }
  // Gives the first command whose text matches exactly, or null. The pointer leads into the Gui's
  // command list, so use it before running further frames.
  const engine::GuiCommand* Find(const std::string& text) {
    for (const auto& c : ctx.Get<engine::Gui>().commands()) {
      if (c.text == text) return &c;
    }
    return nullptr;
  }

  // The test body calls the overlay's static operations directly.
  engine::Context::Running running{ctx};
};

TEST_F(ScreenMessageControllerTest, CreationSetsTheApplicationAndKeepsItsObject) {
  auto& overlay = Overlay();
  EXPECT_EQ(ctx.app().targetFrameRate, 30);
  EXPECT_EQ(ctx.app().sleepTimeout, -1);
  EXPECT_EQ(ctx.app().orientation, engine::ScreenOrientation::Portrait);
  EXPECT_EQ(overlay.gameObject().scene(), engine::kKeptScene);
  EXPECT_EQ(overlay.style.fontSize, 32);
  EXPECT_TRUE(overlay.style.bold());
  EXPECT_TRUE(ScreenMessageController::ShowDebug());
}

TEST_F(ScreenMessageControllerTest, LogIsOffWithoutAnOverlayOrWithDebugOff) {
  // With no overlay to hold it, the message is dropped and the call must not fail.
  ScreenMessageController::ScreenLog("lost");
  EXPECT_TRUE(ScreenMessageController::LogMessages().empty());
  Overlay(false);
  ScreenMessageController::ScreenLog("lost too");
  EXPECT_TRUE(ScreenMessageController::LogMessages().empty());
}

TEST_F(ScreenMessageControllerTest, KeepsTheNewestThirteenForSixSeconds) {
  Overlay();
  for (int i = 0; i < 14; ++i) ScreenMessageController::ScreenLog("line " + std::to_string(i));
  auto blocks = ScreenMessageController::LogMessages();
  ASSERT_EQ(blocks.size(), 13u);
  EXPECT_EQ(blocks.front().Message, "line 1");
  EXPECT_EQ(blocks.back().Message, "line 13");
  EXPECT_EQ(blocks.back().Color, engine::Color::White());
  ScreenMessageController::ScreenLog("bold red", engine::Color::Red(), true);
  // Messages turn into Gui commands when a frame is drawn.
  Frames(1);
  const engine::GuiCommand* red = Find("bold red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->style.textColor, engine::Color::Red());
  EXPECT_TRUE(red->style.bold());
  // Rows start at 60 and are 50 apart, so the thirteenth sits at 60 + 50 * 12 = 660.
  EXPECT_EQ(red->rect.y, 60.0f + 50.0f * 12);
  EXPECT_EQ(Find("line 2")->rect.y, 60.0f);
  // Just over the six-second lifetime, so even the newest message has expired.
  host.RunSeconds(6.2);
  EXPECT_TRUE(ScreenMessageController::LogMessages().empty());
}

TEST_F(ScreenMessageControllerTest, PauseAndPlayThroughScriptedPointers) {
  auto& overlay = Overlay();
  float value = 0;
  // This tween from 0 to 10 over 10 s shows whether game time moves: it has to hold still during
  // the pause and is still far from its end when play resumes.
  engine::TweenManager::Of(ctx).To<float>([&] { return value; }, [&](const float& v) { value = v; },
                                          10.0f, 10.0f);
  Frames(2);
  ASSERT_NE(Find("Pause"), nullptr);
  // A point inside the button, 100 in from the right edge of a 1080-wide screen; it has to follow
  // the overlay's layout.
  const engine::Vector2 button(1080.0f - 100.0f, 70.0f);
  Tap(button);
  EXPECT_TRUE(overlay.IsPaused());
  EXPECT_EQ(ctx.time().timeScale(), 0.0f);
  const float held = value;
  Frames(30);
  EXPECT_EQ(value, held);
  EXPECT_NE(Find("Play"), nullptr);
  // The second tap works at time scale 0, so input and drawing must not depend on scaled time.
  Tap(button);
  EXPECT_FALSE(overlay.IsPaused());
  EXPECT_EQ(ctx.time().timeScale(), 1.0f);
  Frames(30);
  EXPECT_GT(value, held);
}

TEST_F(ScreenMessageControllerTest, FrameCounterCountsTheLastSecond) {
  auto& overlay = Overlay();
  // Runs well past one second, so the counting window is full; the tolerance of 1 covers a frame
  // on its edge.
  host.RunSeconds(2.05);
  EXPECT_NEAR(overlay.Counter(), 60, 1);
  EXPECT_NE(Find("FPS: " + std::to_string(overlay.Counter())), nullptr);
}

TEST_F(ScreenMessageControllerTest, TimeMarkers) {
  ScreenMessageController::StartTimeDecorator("off");  // no overlay: nothing
  EXPECT_EQ(ScreenMessageController::ActiveTimeDecorators(), 0u);
  Overlay();
  ScreenMessageController::StartTimeDecorator("load");
  EXPECT_EQ(ScreenMessageController::ActiveTimeDecorators(), 1u);
  host.RunSeconds(0.5);
  // Stopping a marker removes it and posts the elapsed time as a message. The check compares the
  // beginning of the text, since the time that follows can vary.
  ScreenMessageController::StopTimeDecorator("load");
  EXPECT_EQ(ScreenMessageController::ActiveTimeDecorators(), 0u);
  const auto blocks = ScreenMessageController::LogMessages();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].Message.rfind("Event load. Time: ", 0), 0u);
  EXPECT_TRUE(blocks[0].Bold);
  EXPECT_EQ(blocks[0].Color, engine::Color::Cyan());
  // The marker is already gone, so a second stop leaves a warning-coloured line in the engine log
  // and posts no time.
  ScreenMessageController::StopTimeDecorator("load");
  EXPECT_TRUE(ctx.log().Contains("<color=#FFEB04>Decorator load not found!</color>"));
}

TEST_F(ScreenMessageControllerTest, KeptAcrossLoads) {
  auto& kept = Make("kept");
  kept.AddComponent<DontDestroy>();
  Frames(1);  // from Start
  EXPECT_EQ(kept.scene(), engine::kKeptScene);
  auto& ga = Make("ga").AddComponent<GAManager>();
  EXPECT_EQ(GAManager::InstObj(), &ga);
  // No frame has run since the component was added, so GAManager moves its object on creation,
  // whereas DontDestroy above needs a frame.
  EXPECT_EQ(ga.gameObject().scene(), engine::kKeptScene);
  // The returned name is built from the level number; the flag and the 10 passed to LevelComplete
  // do not show in it.
  EXPECT_EQ(ga.StartLevel(4), "level_4");
  EXPECT_EQ(ga.LevelComplete(5, true, 10), "level_5");
}

}  // namespace
}  // namespace towline
