// The game in a window of its own, driven with the mouse as a player would:
// the truck drives while the left button is held and brakes when it is let
// go. Also this executable's main (the video drivers stay loaded for the
// leak checker, see engine/window/WindowHost.h).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "apps/play/GameRun.h"
#include "engine/data/SceneManager.h"
#include "engine/window/WindowHost.h"
#include "game/truck/PlayerController.h"

namespace towline::app {
namespace {

class MouseDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Options o;
    engine::Context probe;
    probe.log().SetStderr(false);
    o.scene = probe.Get<engine::SceneManager>().SceneIndexOf("drive");
    run = std::make_unique<GameRun>(o);
    run->KeepRecords(true);
    std::string error;
    ASSERT_TRUE(run->Prepare(true, error)) << error;
    ASSERT_FALSE(run->IsHeadless()) << "no window";
    run->context().app().vSyncCount = 0;
    fixture = run->context().FindObjectOfType<PlayerController>();
    ASSERT_NE(fixture, nullptr);
  }

  engine::WindowHost& host() { return static_cast<engine::WindowHost&>(run->host()); }
  float Speed() const { return fixture->Drive().Speed(); }
  // Runs frames for `seconds` of game time.
  void RunFor(double seconds) {
    const double until = run->context().time().time() + seconds;
    for (int i = 0; i < 10000 && run->context().time().time() < until; ++i) host().RunFrame();
  }
  void Button(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.windowID = SDL_GetWindowID(host().window());
    e.button.x = 270;
    e.button.y = 480;
    host().HandleEvent(e);
  }

  std::unique_ptr<GameRun> run;
  PlayerController* fixture = nullptr;
};

TEST_F(MouseDriveTest, TheTruckDrivesWhileTheLeftButtonIsHeldAndBrakesWhenLetGo) {
  RunFor(0.2);
  EXPECT_EQ(Speed(), 0.0f) << "the truck drove off by itself";
  Button(true);
  RunFor(1.3);
  EXPECT_GT(Speed(), 9.0f) << "not at top speed after a held second";
  Button(false);
  RunFor(0.4);
  EXPECT_EQ(Speed(), 0.0f) << "the truck did not brake";
}

// The real pointer is traced like a scripted one, on the 1080 x 1920
// reference screen (the window is 540 x 960).
TEST_F(MouseDriveTest, AHeldButtonIsTracedAsATouchDownAndUp) {
  ASSERT_EQ(host().drawableWidth(), 540);
  RunFor(0.1);
  Button(true);
  RunFor(0.3);
  Button(false);
  RunFor(0.1);
  std::vector<nlohmann::json> touches;
  for (const auto& r : run->Records()) {
    if (r["ev"] == "touch_down" || r["ev"] == "touch_up") touches.push_back(r);
  }
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0]["ev"], "touch_down");
  EXPECT_EQ(touches[1]["ev"], "touch_up");
  for (const auto& t : touches) {
    EXPECT_EQ(t["x"], 540.0) << t.dump();
    EXPECT_EQ(t["y"], 960.0) << t.dump();
    EXPECT_EQ(t["finger"], 0);
    EXPECT_EQ(t["space"], "1080x1920");
  }
  EXPECT_GT(touches[1]["frame"].get<int>(), touches[0]["frame"].get<int>());
}

// With vertical sync off the run keeps to the game's frame-rate target: the
// trace's own clock says how many frames ran in how much time.
TEST(FramePacingTest, AWindowRunWithoutVerticalSyncHoldsSixtyFramesASecond) {
  ::unsetenv("TOWLINE_FPS_UNLIMITED");
  Options o;
  engine::Context probe;
  probe.log().SetStderr(false);
  o.scene = probe.Get<engine::SceneManager>().SceneIndexOf("drive");
  o.seconds = 5.0;
  GameRun run(o);
  run.KeepRecords(true);
  std::string error;
  ASSERT_TRUE(run.Prepare(true, error)) << error;
  ASSERT_FALSE(run.IsHeadless()) << "no window";
  run.context().app().vSyncCount = 0;
  ASSERT_TRUE(run.Run(error)) << error;
  const nlohmann::json& quit = run.Records().back();
  ASSERT_EQ(quit["ev"], "quit");
  const double rate = quit["frames"].get<double>() / quit["t"].get<double>();
  EXPECT_LE(rate, 61.0) << quit.dump();
  EXPECT_GE(quit["t"].get<double>(), 5.0);
}

}  // namespace
}  // namespace towline::app

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::KeepVideoDriversLoaded();
  return RUN_ALL_TESTS();
}
