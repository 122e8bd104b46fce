// The towline binary on the screens scene: a start tap while offline keeps
// the start screen and the truck still; the first press once online hides
// it, shows the in-level display and drives in that same frame; the finish
// screen comes three seconds later and its centre confirm closes it two
// seconds after the tap, bringing the start screen back.
#include <fstream>
#include <string>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

// The screen events of `name`, in order.
testing::Records Screen(const testing::Records& all, const std::string& name) {
  testing::Records out;
  for (const auto& r : testing::Events(all, "screen")) {
    if (r["name"] == name) out.push_back(r);
  }
  return out;
}

TEST(ScreensRunTest, StartWaitsForTheConnectionAndTheFinishClosesBackToTheStart) {
  testing::BinaryRun run(TOWLINE_BINARY, "screens");
  run.Write("script.json", R"([{"t": 0, "do": "offline"}, {"t": 1, "do": "tap"},
                               {"t": 2, "do": "online"}, {"t": 3, "do": "down"},
                               {"t": 5, "do": "up"}, {"t": 7.5, "do": "tap"},
                               {"t": 10.5, "do": "quit"}])");
  const std::string trace = (run.dir / "out.jsonl").string();
  ASSERT_EQ(run.Run("--headless --scene screens --script " + (run.dir / "script.json").string() +
                    " --trace " + trace),
            0)
      << run.Read("err.txt");
  testing::Records all;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));

  ASSERT_EQ(testing::Events(all, "offline").size(), 1u);
  ASSERT_EQ(testing::Events(all, "online").size(), 1u);
  const testing::Records downs = testing::Events(all, "touch_down");
  ASSERT_EQ(downs.size(), 3u);
  const int pressFrame = downs[1]["frame"].get<int>();

  const testing::Records start = Screen(all, "Start Screen");
  ASSERT_EQ(start.size(), 3u);
  EXPECT_TRUE(start[0]["shown"].get<bool>());
  EXPECT_LT(start[0]["t"].get<double>(), 1.0);
  // The offline tap changed nothing: the start screen stays up, the truck still.
  EXPECT_EQ(start[1]["frame"].get<int>(), pressFrame);
  EXPECT_FALSE(start[1]["shown"].get<bool>());
  EXPECT_EQ(testing::SpeedAt(all, 2.99), 0.0);

  const testing::Records gameplay = Screen(all, "Gameplay Screen");
  ASSERT_EQ(gameplay.size(), 2u);
  EXPECT_EQ(gameplay[0]["frame"].get<int>(), pressFrame);
  EXPECT_TRUE(gameplay[0]["shown"].get<bool>());
  const auto truck = testing::TruckAt(all, downs[1]["t"].get<double>());
  ASSERT_TRUE(truck.has_value());
  EXPECT_EQ((*truck)["frame"].get<int>(), pressFrame);  // the same finger drives
  EXPECT_GT((*truck)["speed"].get<double>(), 0.0);

  const testing::Records finish = Screen(all, "Finish Screen");
  ASSERT_EQ(finish.size(), 2u);
  EXPECT_TRUE(finish[0]["shown"].get<bool>());
  EXPECT_NEAR(finish[0]["t"].get<double>(), 6.0, 2.0 / 60.0);
  EXPECT_FALSE(finish[1]["shown"].get<bool>());
  EXPECT_NEAR(finish[1]["t"].get<double>(), 9.5, 2.0 / 60.0);
  EXPECT_TRUE(start[2]["shown"].get<bool>());
  EXPECT_EQ(start[2]["frame"], finish[1]["frame"]);
  EXPECT_FALSE(gameplay[1]["shown"].get<bool>());
}

TEST(ScreensRunTest, TheWheelsButtonStopsTheNeedleAndAFinishedVideoClosesTheLevel) {
  testing::BinaryRun run(TOWLINE_BINARY, "screens-wheel");
  run.Write("script.json", R"([{"t": 1, "do": "down"}, {"t": 2, "do": "up"},
                               {"t": 5.3, "do": "tap", "x": 540, "y": 1800},
                               {"t": 9, "do": "quit"}])");
  const std::string trace = (run.dir / "out.jsonl").string();
  ASSERT_EQ(run.Run("--headless --scene screens --ads finished --script " +
                    (run.dir / "script.json").string() + " --trace " + trace),
            0)
      << run.Read("err.txt");
  testing::Records all;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));

  const testing::Records wheel = testing::Events(all, "wheel");
  ASSERT_EQ(wheel.size(), 1u);
  const double multiplier = wheel[0]["multiplier"].get<double>();
  EXPECT_GE(multiplier, 2.0);  // the needle swings over sectors of 2 to 5
  EXPECT_EQ(wheel[0]["money"].get<int>(), static_cast<int>(multiplier * 70.0));
  const testing::Records finish = Screen(all, "Finish Screen");
  ASSERT_EQ(finish.size(), 2u);
  EXPECT_FALSE(finish[1]["shown"].get<bool>());
  // The video's result two frames after the tap, then the closing's 2 s.
  EXPECT_NEAR(finish[1]["t"].get<double>(), wheel[0]["t"].get<double>() + 2.0, 4.0 / 60.0);
}

}  // namespace
}  // namespace towline::app
