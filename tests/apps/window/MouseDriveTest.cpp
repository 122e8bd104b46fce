// The game in a window of its own, driven with the mouse as a player would:
// the truck drives while the left button is held and brakes when it is let
// go. Also this executable's main (the video drivers stay loaded for the
// leak checker, see engine/window/WindowHost.h).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "apps/play/GameRun.h"
#include "apps/play/GameSetup.h"
#include "engine/window/WindowHost.h"
#include "game/truck/DriveFixture.h"

namespace towline::app {
namespace {

class MouseDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Options o;
    engine::Context probe;
    probe.log().SetStderr(false);
    o.scene = FindSceneIndex(probe, "drive");
    run = std::make_unique<GameRun>(o);
    std::string error;
    ASSERT_TRUE(run->Prepare(true, error)) << error;
    ASSERT_FALSE(run->IsHeadless()) << "no window";
    run->context().app().vSyncCount = 0;
    fixture = run->context().FindObjectOfType<DriveFixture>(true);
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
  DriveFixture* fixture = nullptr;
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

}  // namespace
}  // namespace towline::app

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::KeepVideoDriversLoaded();
  return RUN_ALL_TESTS();
}
