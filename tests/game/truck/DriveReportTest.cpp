// The account of a drive, read from the run's events.
#include <gtest/gtest.h>

#include "game/truck/DriveReport.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using DriveNarrationTest = engine::testing::EngineFixture;

// Feeds hand-made run events to a narration and compares the finished text, with no truck in the
// scene. The narration is created first so that it hears the events, frames are run to move the
// clock between them, and the quit event comes last because it brings the closing line.
void Truck(engine::Context& ctx, float speed, float pos, bool isMove) {
  RunEvents::Report(ctx, "truck",
                    {{"speed", speed},
                     {"pos", pos},
                     {"tf", pos / 100.0f},
                     {"isMove", isMove},
                     {"isAutoMove", false}});
}

// Lines come from changes of isMove, so the second moving sample adds none but supplies the top
// speed of 9.50. At 60 frames a second, frames 30, 31 and 32 print as 0.50, 0.52 and 0.53.
TEST_F(DriveNarrationTest, TellsTouchesTapsStartsAndStopsThenTheTopSpeedAndDistance) {
  DriveNarration story(ctx);
  Frames(30);
  RunEvents::Report(ctx, "touch_down", {{"x", 1.0f}, {"y", 2.0f}, {"finger", 1}});
  Truck(ctx, 0.0f, 0.0f, false);
  Frames(1);
  Truck(ctx, 2.0f, 0.5f, true);
  Truck(ctx, 9.5f, 7.0f, true);
  RunEvents::Report(ctx, "button_click", {{"name", "Crate Button"}});
  Frames(1);
  RunEvents::Report(ctx, "touch_up", {{"x", 1.0f}, {"y", 2.0f}, {"finger", 1}});
  Truck(ctx, 4.0f, 8.25f, false);
  RunEvents::Report(ctx, "quit", {{"frames", 32}, {"reason", "quit"}});
  EXPECT_EQ(story.Text(),
            "0.50 s  finger 1 down\n"
            "0.52 s  the truck drives off\n"
            "0.52 s  tap on Crate Button\n"
            "0.53 s  finger 1 up\n"
            "0.53 s  the truck brakes\n"
            "top speed 9.50, distance driven 8.25 m in 32 frames\n");
}

TEST_F(DriveNarrationTest, ARunWithoutATruckSaysSo) {
  DriveNarration story(ctx);
  RunEvents::Report(ctx, "quit", {{"frames", 4}, {"reason", "frames"}});
  EXPECT_EQ(story.Text(), "no drive in this scene; ran 4 frames\n");
}

}  // namespace
}  // namespace towline
