// The towline binary on the game scene for a second, by settings document:
// the theme is read once, and the snowfall turns on for the first level only
// when that level is snowy and the theme has Christmas with its environment.
#include <functional>
#include <string>

#include "engine/data/AssetRegistry.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Events;
using testing::Records;

// Replaces the whole "christmasFeatures" object, so nothing of the default one survives. The main
// switch stays on here; only the car and environment switches vary between the cases.
void Christmas(nlohmann::json& g, bool cars, bool environment) {
  g["christmasFeatures"] = {
      {"christmasOnOff", true}, {"enviromentOnOff", environment}, {"xmasCarOnOff", cars}};
}

// One settings document and the theme it must give. The name also goes into the run's name and
// into the test's name, so it must be unique and hold only letters, digits and underscores.
struct Case {
  const char* name;
  // Empty: the shipped Christmas test document; else a change of the
  // default one (null: the default as it is).
  std::function<void(nlohmann::json&)> change;
  bool christmas;
  // Follows the two switches: 0 with Christmas off, 1 for cars alone, 2 for the environment alone,
  // 3 for both.
  int type;
  bool snow;
};

// Lets GoogleTest name the case in its messages; without it the struct would be printed as raw
// bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ThemeRunTest : public ::testing::TestWithParam<Case> {};

TEST_P(ThemeRunTest, TheThemeIsReadOnceAndTheSnowFallsOnASnowyLevelOfTheChristmasEnvironment) {
  const Case& c = GetParam();
  testing::BinaryRun run(TOWLINE_BINARY, std::string("theme_") + c.name);
  // An empty std::function tests as false, so the nullptr case takes the shipped document. The
  // "default" case passes a lambda that does nothing, which is not empty, so it still goes through
  // SettingsFile.
  const std::string settings =
      c.change ? testing::SettingsFile(run.dir, c.change)
               : (engine::DefaultAssetRoot() / "settings/christmas-test.json").string();
  const std::string trace = (run.dir / "t.jsonl").string();
  ASSERT_EQ(run.Run("--headless --scene game --seconds 1 --remote-settings " + settings +
                    " --trace " + trace),
            0)
      << run.Read("err.txt");
  // An exit status of 0 does not rule out errors reported along the way, so the error output is
  // checked as well.
  EXPECT_EQ(testing::ErrorLines(run.Read("err.txt")), std::vector<std::string>{});
  const Records all = testing::ReadTrace(trace);
  const Records theme = Events(all, "theme");
  // Must be an ASSERT: with no event, the [0] below would read past the end.
  ASSERT_EQ(theme.size(), 1u);
  EXPECT_EQ(theme[0]["christmas"], c.christmas);
  EXPECT_EQ(theme[0]["type"], c.type);
  const Records loads = Events(all, "level_load");
  ASSERT_EQ(loads.size(), 1u);
  const Records snow = Events(all, "snow");
  // Without snowfall no "snow" event may appear at all, not even one with "shown" false. The
  // return keeps snow[0] below from being read on an empty list.
  if (!c.snow) {
    EXPECT_EQ(snow.size(), 0u);
    return;
  }
  ASSERT_EQ(snow.size(), 1u);
  EXPECT_EQ(snow[0]["shown"], true);
  // The snow may start on the very frame the level loads, but not before it.
  EXPECT_GE(snow[0]["frame"].get<int>(), loads[0]["frame"].get<int>());
}

INSTANTIATE_TEST_SUITE_P(Documents, ThemeRunTest,
                         ::testing::Values(Case{"christmas_test_document", nullptr, true, 3, true},
                                           Case{"default", [](nlohmann::json&) {}, false, 0, false},
                                           Case{"default_on_the_snowy_level",
                                                [](nlohmann::json& g) {
                                                  // Entry 0 of the sequence is the level this short
                                                  // run loads; 2 picks the snowy one. With Christmas
                                                  // left off, the snowy level alone must not bring
                                                  // snow.
                                                  g["levelSubsequence"][0]["levelName"] = 2;
                                                },
                                                false, 0, false},
                                           Case{"christmas_cars_only",
                                                [](nlohmann::json& g) {
                                                  Christmas(g, true, false);
                                                  // Same snowy level, now with Christmas on but its
                                                  // environment off: the type is 1 and still no snow
                                                  // falls.
                                                  g["levelSubsequence"][0]["levelName"] = 2;
                                                },
                                                true, 1, false},
                                           Case{"christmas_environment_only",
                                                [](nlohmann::json& g) {
                                                  Christmas(g, false, true);
                                                  g["levelSubsequence"][0]["levelName"] = 2;
                                                },
                                                true, 2, true},
                                           Case{"christmas_on_a_level_without_snow",
                                                [](nlohmann::json& g) {
                                                  Christmas(g, true, true);
                                                  // Sets the level explicitly, so the full theme (type
                                                  // 3) meets a level without snow whatever the default
                                                  // sequence starts with.
                                                  g["levelSubsequence"][0]["levelName"] = 1;
                                                },
                                                true, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace towline::app
