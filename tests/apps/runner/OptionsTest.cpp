#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/runner/Options.h"

namespace towline::app {
namespace {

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
  EXPECT_EQ(o.serviceArgs, (std::vector<std::string>{"--ads", "skipped", "--offline"}));
}

struct BadArgs {
  std::vector<std::string> args;
  const char* error;
};

class BadOptionsTest : public ::testing::TestWithParam<BadArgs> {};

TEST_P(BadOptionsTest, NamesTheFault) {
  Options o;
  std::string error;
  EXPECT_FALSE(ParseOptions(GetParam().args, o, error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadOptionsTest,
    ::testing::Values(
        BadArgs{{"--fly"}, "unknown option '--fly' (see --help)"},
        BadArgs{{"--script"}, "option '--script' needs a value"},
        BadArgs{{"--frames", "ten"}, "--frames takes a whole number, 0 or more: 'ten'"},
        BadArgs{{"--seconds", "-1"}, "--seconds takes a number of seconds, 0 or more: '-1'"},
        BadArgs{{"--scene", "1x"}, "--scene takes a scene index, 0 or more: '1x'"},
        BadArgs{{"--ads"}, "option '--ads' needs a value"},
        BadArgs{{"--frames", "3", "--screenshot"}, "option '--screenshot' needs a value"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace towline::app
