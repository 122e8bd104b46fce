// A scene of the game's own data (assets/) in a fresh context, loaded by name
// with the game's types and data, and the run's events recorded from the
// start. Game code's scene-level tests stand on it:
//
//   class RingTest : public towline::testing::SceneTest {};
//   TEST_F(RingTest, ...) {
//     ASSERT_NO_FATAL_FAILURE(LoadScene("drive"));
//     Press();
//     Frames(60);
//     EXPECT_GT(events.Count("truck"), 0u);
//   }
#pragma once

#include <string>
#include <string_view>

#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "game/GameSetup.h"
#include "game/foundation/RunEvents.h"
#include "tests/support/EngineFixture.h"

namespace towline::testing {

class SceneTest : public engine::testing::EngineFixture {
 protected:
  SceneTest() { RegisterGameTypes(ctx); }

  // Loads the build-list scene whose file is named `name` (no folder, no
  // extension); a failure fails the test with the reason. Call it with
  // ASSERT_NO_FATAL_FAILURE when the rest of the test needs the scene.
  void LoadScene(std::string_view name) {
    std::string error;
    ASSERT_TRUE(InstallGameData(ctx, error)) << error;
    auto& scenes = ctx.Get<engine::SceneManager>();
    const int index = scenes.SceneIndexOf(name);
    ASSERT_GE(index, 0) << "no scene '" << name << "' in the build list";
    ASSERT_TRUE(scenes.LoadSceneNow(index)) << "scene '" << name << "': " << LastError();
  }

  // A finger down and up, at the centre of the headless screen by default.
  void Press(int finger = 0, engine::Vector2 at = Centre()) {
    ctx.Get<engine::Input>().PointerDown(finger, at);
  }
  void Lift(int finger = 0, engine::Vector2 at = Centre()) {
    ctx.Get<engine::Input>().PointerUp(finger, at);
  }
  static engine::Vector2 Centre() {
    return {engine::Screen::kHeadlessWidth * 0.5f, engine::Screen::kHeadlessHeight * 0.5f};
  }

  std::string LastError() {
    std::string last;
    for (const engine::LogEntry& e : ctx.log().Captured()) {
      if (e.level == engine::LogLevel::Error) last = e.message;
    }
    return last;
  }

  // Every event reported since the fixture was made.
  RunEventLog events{ctx};
};

}  // namespace towline::testing
