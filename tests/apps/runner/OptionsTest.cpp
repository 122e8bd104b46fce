/*
 * Checks how the runner's command line becomes an Options value. The first tests cover accepted
 * forms: separate values, values after an equals sign, short names and the optional style of
 * --autoplay. The table at the end pairs refused command lines with the exact message the parser
 * must give.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/runner/Options.h"

namespace towline::app {
namespace {

// One command line sets many options at once, which also shows that none swallows its neighbour.
TEST(OptionsTest, ReadsEveryOption) {
  Options o;
  std::string error;
  ASSERT_TRUE(ParseOptions(
      {"--headless", "--script",     "s.json",   "--trace", "t.jsonl",    "--seconds", "2.5",
       "--frames",   "90",           "--seed",   "7",       "--data-dir", "/tmp/d",    "--scene",
       "2",          "--screenshot", "shot.png", "--ads",   "skipped",    "--offline"},
      o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "s.json");
  EXPECT_EQ(o.trace, "t.jsonl");
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.frames, 90);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.scene, 2);
  EXPECT_EQ(o.screenshot, "shot.png");
  // Options meant for the services are not given fields of their own here but are collected as
  // words, in the order given.
  EXPECT_EQ(o.serviceArgs, (std::vector<std::string>{"--ads", "skipped", "--offline"}));
}

// The same options as separate words or joined by an equals sign must end up with the same
// meaning.
TEST(OptionsTest, ValuesMayFollowAnEqualsSignAndScenesGoByName) {
  Options o;
  std::string error;
  ASSERT_TRUE(
      ParseOptions({"-h", "--frames=30", "--scene=drive", "--trace=a=b.jsonl", "--fps-unlimited",
                    "--remote-settings-delay=2", "--clock=2026-01-01T00:00:00Z"},
                   o, error))
      << error;
  EXPECT_TRUE(o.help);
  EXPECT_EQ(o.frames, 30);
  // A value that is not an index fills `sceneName` and leaves the index unset.
  EXPECT_FALSE(o.scene);
  EXPECT_EQ(o.sceneName, "drive");
  // Only the first equals sign separates name from value, so the value may contain more of them.
  EXPECT_EQ(o.trace, "a=b.jsonl");
  EXPECT_TRUE(o.fpsUnlimited);
  EXPECT_EQ(o.clock, "2026-01-01T00:00:00Z");
  // A joined service option is split into name and value, so the services see one form whichever
  // way it was typed.
  EXPECT_EQ(o.serviceArgs, (std::vector<std::string>{"--remote-settings-delay", "2"}));
}

// The style is an optional value, so the parser has to look at the next word before taking it.
TEST(OptionsTest, AutoplayTakesItsStyleOnlyWhenOneFollows) {
  struct Case {
    std::vector<std::string> args;
    const char* style;
  };
  // A following word that begins with dashes is the next option, not a style, and leaves the
  // default "careful".
  const Case cases[] = {
      {{"--autoplay"}, "careful"},
      {{"--autoplay", "greedy"}, "greedy"},
      {{"--autoplay=greedy"}, "greedy"},
      {{"--autoplay", "--headless"}, "careful"},
      {{"--autoplay", "careful", "--levels", "5", "--summary", "s.json"}, "careful"},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(c.args, o, error)) << c.args[0] << ": " << error;
    // Has to be an assertion, as the next line dereferences the optional.
    ASSERT_TRUE(o.autoplay);
    EXPECT_EQ(*o.autoplay, c.style);
  }
  Options o;
  std::string error;
  // Going on past a bare --autoplay must not lose the word it looked at: --headless still takes
  // effect.
  ASSERT_TRUE(ParseOptions({"--autoplay", "--headless", "--levels=3"}, o, error)) << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.levels, 3);
  Options plain;
  ASSERT_TRUE(ParseOptions({"--headless"}, plain, error));
  // Left unset when not asked for, so no autoplay can be told from the default style.
  EXPECT_FALSE(plain.autoplay);
}

struct BadArgs {
  std::vector<std::string> args;
  const char* error;
};

class BadOptionsTest : public ::testing::TestWithParam<BadArgs> {};

// Compares the whole message, which quotes the option or value at fault.
TEST_P(BadOptionsTest, NamesTheFault) {
  Options o;
  std::string error;
  EXPECT_FALSE(ParseOptions(GetParam().args, o, error));
  EXPECT_EQ(error, GetParam().error);
}

// Repeats are found by option and not by spelling: -h with --help, and --ads in both its forms,
// count as given twice. A word such as "wild" after --autoplay has no dashes, so it is read as a
// style and refused. "-1" and "-2" are taken as values and fail on their range. The date of 30
// February has the right shape but no such day exists, so it is refused with the same message as a
// wrong shape.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadOptionsTest,
    ::testing::Values(
        BadArgs{{"--fly"}, "unknown option '--fly' (see --help)"},
        BadArgs{{"--script"}, "option '--script' needs a value"},
        BadArgs{{"--frames", "ten"}, "--frames takes a whole number, 1 or more: 'ten'"},
        BadArgs{{"--frames", "0"}, "--frames takes a whole number, 1 or more: '0'"},
        BadArgs{{"--seconds", "-1"}, "--seconds takes a number of seconds, more than 0: '-1'"},
        BadArgs{{"--seconds=0"}, "--seconds takes a number of seconds, more than 0: '0'"},
        BadArgs{{"--scene", "a/b"},
                "--scene takes a scene index, 0 or more, or a scene name: 'a/b'"},
        BadArgs{{"--scene", "-2"}, "--scene takes a scene index, 0 or more, or a scene name: '-2'"},
        BadArgs{{"--seed", "1", "--seed", "2"}, "option '--seed' is given twice"},
        BadArgs{{"--headless", "--headless"}, "option '--headless' is given twice"},
        BadArgs{{"-h", "--help"}, "option '--help' is given twice"},
        BadArgs{{"--ads", "failed", "--ads=skipped"}, "option '--ads' is given twice"},
        BadArgs{{"--headless=yes"}, "option '--headless' takes no value"},
        BadArgs{{"--autoplay", "wild"}, "--autoplay takes careful or greedy: 'wild'"},
        BadArgs{{"--autoplay", "--levels", "0"}, "--levels takes a whole number, 1 or more: '0'"},
        BadArgs{{"--levels", "3"}, "--levels needs --autoplay"},
        BadArgs{{"--summary", "s.json"}, "--summary needs --autoplay"},
        BadArgs{{"--autoplay", "--script", "s.json"}, "--autoplay and --script exclude each other"},
        BadArgs{{"--fly=high"}, "unknown option '--fly' (see --help)"},
        BadArgs{{"--ads"}, "option '--ads' needs a value"},
        BadArgs{{"--frames", "3", "--screenshot"}, "option '--screenshot' needs a value"},
        BadArgs{{"--clock", "2026-01-01 00:00:00"},
                "--clock takes a time in ISO 8601 UTC, such as 2026-01-01T00:00:00Z: "
                "'2026-01-01 00:00:00'"},
        BadArgs{{"--clock=2026-02-30T00:00:00Z"},
                "--clock takes a time in ISO 8601 UTC, such as 2026-01-01T00:00:00Z: "
                "'2026-02-30T00:00:00Z'"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace towline::app
