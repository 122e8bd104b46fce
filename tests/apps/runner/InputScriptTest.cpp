/*
 * Checks the parsing of input scripts and their playback over time. Good scripts go through the
 * Parse helper and are compared step by step, while bad ones come from a table that pairs each
 * text with its exact error message. The last test feeds a parsed script to a ScriptPlayer frame
 * by frame and records what comes out and when.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "apps/runner/InputScript.h"

namespace towline::app {
namespace {

// Uses a screen of 1080 by 1920, on which the default positions below depend. A failed parse is
// recorded without ending the test, so callers that index the result assert its size first.
std::vector<ScriptStep> Parse(const std::string& text) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_TRUE(ParseInputScript(text, 1080, 1920, steps, error)) << error;
  return steps;
}

TEST(InputScriptTest, DefaultsAndOrder) {
  const auto steps = Parse(R"([{"t": 0.5, "do": "down", "x": 10, "y": 20, "finger": 1},
                                {"t": 1.0, "do": "up"}, {"t": 1.0, "do": "quit"}])");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].action, ScriptAction::Down);
  EXPECT_EQ(steps[0].finger, 1);
  EXPECT_EQ(steps[0].x, 10.0f);
  EXPECT_EQ(steps[1].action, ScriptAction::Up);  // ties keep file order
  // A step without a position lands at the middle of the screen: 1080 / 2 = 540 and 1920 / 2 =
  // 960.
  EXPECT_EQ(steps[1].x, 540.0f);
  EXPECT_EQ(steps[1].y, 960.0f);
  EXPECT_EQ(steps[2].action, ScriptAction::Quit);
}

// Connection and kill steps go into the same list as touches, in the order written.
TEST(InputScriptTest, ConnectionAndKillStepsKeepTheirPlace) {
  const auto steps = Parse(R"([{"t": 0, "do": "offline"}, {"t": 1, "do": "tap"},
                                {"t": 2, "do": "online"}, {"t": 3, "do": "kill"}])");
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].action, ScriptAction::Offline);
  EXPECT_EQ(steps[1].action, ScriptAction::Tap);
  EXPECT_EQ(steps[2].action, ScriptAction::Online);
  EXPECT_EQ(steps[2].t, 2.0);
  EXPECT_EQ(steps[3].action, ScriptAction::Kill);
}

struct BadScript {
  const char* text;
  const char* error;
};

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

// The whole message is compared, so a change of wording in the parser has to be made in the table
// too.
TEST_P(BadScriptTest, IsRejectedWithItsReason) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_FALSE(ParseInputScript(GetParam().text, 1080, 1920, steps, error));
  EXPECT_EQ(error, GetParam().error);
}

// Steps are counted from 0, so a fault in the second one reads "step 1". The large numbers reach
// different checks: 1e308 is a valid double but far over 86400 seconds, 1e39 fits a double but not
// a float, and 1e999 fits neither, so the JSON itself is refused before any step is looked at.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadScriptTest,
    ::testing::Values(
        BadScript{"[", "not valid JSON (byte 2)"},
        BadScript{R"({"t": 0})", "expected an array of steps"},
        BadScript{R"([{"t": 0, "do": "jump"}])", "step 0: unknown action 'jump'"},
        BadScript{R"([{"t": 0, "do": "down"}, {"t": -1, "do": "up"}])",
                  "step 1: \"t\" must be a number of seconds from 0 to 86400"},
        BadScript{R"([{"t": 0, "do": "down"}, {"t": 1e308, "do": "up"}])",
                  "step 1: \"t\" must be a number of seconds from 0 to 86400"},
        BadScript{R"([{"t": 0, "do": "down"}, {"do": "up"}])", "step 1: \"t\" is missing"},
        BadScript{R"([{"t": 2, "do": "down"}, {"t": 1, "do": "up"}])",
                  "step 1: \"t\" comes before the previous step's (steps go in "
                  "time order)"},
        BadScript{R"([{"t": 0, "do": "down", "finger": 1.5}])",
                  "step 0: \"finger\" must be a whole number from 0 to 9"},
        BadScript{R"([{"t": 0, "do": "down", "x": "left"}])",
                  "step 0: \"x\" and \"y\" must be numbers in the float range"},
        BadScript{R"([{"t": 0, "do": "down", "x": 1e39}])",
                  "step 0: \"x\" and \"y\" must be numbers in the float range"},
        BadScript{R"([{"t": 0, "do": "down", "y": -1e300}])",
                  "step 0: \"x\" and \"y\" must be numbers in the float range"},
        BadScript{R"([{"t": 0, "do": "down", "x": 1e999}])",
                  "not valid JSON (a number out of range)"},
        BadScript{R"([{"t": 0, "do": "down", "fingers": 2}])", "step 0: unknown field 'fingers'"},
        BadScript{R"([3])", "step 0: expected an object"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The tap and the first down share the time 0.1, so the tap's two halves must both come out before
// the next step's down.
TEST(ScriptPlayerTest, StepsComeInOrderAndATapIsItsDownThenItsUp) {
  ScriptPlayer player(Parse(R"([{"t": 0.1, "do": "tap"}, {"t": 0.1, "do": "down", "finger": 1},
                                {"t": 0.5, "do": "quit"}])"));
  std::vector<std::tuple<int, ScriptAction, int>> seen;
  int frame = 0;
  // `frame` is captured by reference, so each entry records the frame whose Advance delivered it.
  auto sink = [&](const ScriptStep& s) { seen.emplace_back(frame, s.action, s.finger); };
  for (frame = 1; frame <= 40; ++frame) {
    player.Advance(frame / 60.0, sink);
    // At 60 frames a second 0.1 falls on frame 6 and 0.5 on frame 30. Remaining counts script
    // steps, so a tap is one although it delivers two actions: 3 before frame 6, 1 until frame 30,
    // then 0.
    EXPECT_EQ(player.Remaining(), frame < 6 ? 3u : frame < 30 ? 1u : 0u);
  }
  // The loop runs ten frames past the last step, so this also shows that nothing is delivered
  // twice.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], std::make_tuple(6, ScriptAction::Down, 0));
  EXPECT_EQ(seen[1], std::make_tuple(6, ScriptAction::Up, 0));
  EXPECT_EQ(seen[2], std::make_tuple(6, ScriptAction::Down, 1));
  EXPECT_EQ(seen[3], std::make_tuple(30, ScriptAction::Quit, 0));
  EXPECT_TRUE(player.Finished());
  // The end time is that of the last step, not the 40 / 60 seconds the player was advanced to.
  EXPECT_DOUBLE_EQ(player.EndTime(), 0.5);
}

}  // namespace
}  // namespace towline::app
