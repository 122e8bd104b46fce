// The towline binary on the screens scene, played by the core game mode on a
// short level (one car worth 70, then the crusher): a start tap while
// offline keeps the start screen and the truck still; the first press once
// online hides it, shows the in-level display and drives in that same frame;
// the crusher's press ends the level with the finish screen, whose centre
// confirm closes it two seconds after the tap and brings the next level's
// start screen.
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

// Drives to the car, stands while it is hooked, drives on to the crusher and
// holds the press down until the car is crushed; `from` shifts it in time.
std::string PlayLevel(double from) {
  auto at = [from](double t) { return std::to_string(from + t); };
  return R"({"t": )" + at(0) + R"(, "do": "down"}, {"t": )" + at(1.4) + R"(, "do": "up"}, {"t": )" +
         at(3) + R"(, "do": "down"}, {"t": )" + at(6.5) + R"(, "do": "up"}, {"t": )" + at(8.5) +
         R"(, "do": "down"}, {"t": )" + at(12) + R"(, "do": "up"})";
}

testing::Records RunScreens(const char* tag, const std::string& script, const std::string& flags) {
  testing::BinaryRun run(TOWLINE_BINARY, tag);
  run.Write("script.json", script);
  const std::string trace = (run.dir / "out.jsonl").string();
  const int status = run.Run("--headless --scene screens --remote-settings " +
                             testing::PlainCrusherSettings(run.dir) + " " + flags + " --script " +
                             (run.dir / "script.json").string() + " --trace " + trace);
  EXPECT_EQ(status, 0) << run.Read("err.txt");
  // Coins fly from a template that outlives each level's load.
  EXPECT_EQ(run.Read("err.txt").find("moneyPrefab == null"), std::string::npos);
  testing::Records all;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));
  return all;
}

TEST(ScreensRunTest, StartWaitsForTheConnectionAndTheFinishClosesBackToTheStart) {
  const testing::Records all =
      RunScreens("screens",
                 R"([{"t": 0, "do": "offline"}, {"t": 1, "do": "tap"},
                     {"t": 2, "do": "online"}, )" +
                     PlayLevel(3) + R"(, {"t": 17, "do": "tap"}, {"t": 20, "do": "quit"}])",
                 "");

  ASSERT_EQ(testing::Events(all, "offline").size(), 1u);
  ASSERT_EQ(testing::Events(all, "online").size(), 1u);
  const testing::Records downs = testing::Events(all, "touch_down");
  ASSERT_EQ(downs.size(), 5u);
  const int pressFrame = downs[1]["frame"].get<int>();

  const testing::Records start = Screen(all, "Start Screen");
  ASSERT_EQ(start.size(), 3u);
  EXPECT_TRUE(start[0]["shown"].get<bool>());
  EXPECT_LT(start[0]["t"].get<double>(), 1.0);
  // The offline tap changed nothing: the start screen stays up, the truck still.
  EXPECT_EQ(start[1]["frame"].get<int>(), pressFrame);
  EXPECT_FALSE(start[1]["shown"].get<bool>());
  EXPECT_EQ(testing::SpeedAt(all, 2.99), 0.0);

  const testing::Records begun = testing::Events(all, "level_start");
  ASSERT_EQ(begun.size(), 1u);
  EXPECT_EQ(begun[0]["frame"].get<int>(), pressFrame);
  EXPECT_EQ(begun[0]["mode"], "Core");
  EXPECT_EQ(begun[0]["level"], 1);
  const testing::Records gameplay = Screen(all, "Gameplay Screen");
  ASSERT_EQ(gameplay.size(), 2u);
  EXPECT_EQ(gameplay[0]["frame"].get<int>(), pressFrame);
  EXPECT_TRUE(gameplay[0]["shown"].get<bool>());
  const auto truck = testing::TruckAt(all, downs[1]["t"].get<double>());
  ASSERT_TRUE(truck.has_value());
  EXPECT_EQ((*truck)["frame"].get<int>(), pressFrame);  // the same finger drives
  EXPECT_GT((*truck)["speed"].get<double>(), 0.0);

  // The level's money: the hooked car, paid again by the crusher into the wallet.
  const testing::Records levelMoney = testing::Events(all, "level_money");
  ASSERT_EQ(levelMoney.size(), 1u);
  EXPECT_EQ(levelMoney[0]["total"], 70);
  const testing::Records crush = testing::Events(all, "crush");
  ASSERT_EQ(crush.size(), 1u);
  EXPECT_EQ(crush[0]["cars"], 1);
  EXPECT_EQ(crush[0]["money"], 70);

  // The crusher's end shows the finish screen and takes the display down.
  const testing::Records finish = Screen(all, "Finish Screen");
  ASSERT_EQ(finish.size(), 2u);
  EXPECT_TRUE(finish[0]["shown"].get<bool>());
  EXPECT_EQ(finish[0]["frame"], crush[0]["frame"]);
  EXPECT_FALSE(gameplay[1]["shown"].get<bool>());
  EXPECT_EQ(gameplay[1]["frame"], finish[0]["frame"]);
  const testing::Records win = Screen(all, "Win Screen");
  ASSERT_FALSE(win.empty());
  EXPECT_TRUE(win[0]["shown"].get<bool>());

  // The centre confirm closes it two seconds after the tap; the next level's
  // start screen follows once its scene is in.
  EXPECT_FALSE(finish[1]["shown"].get<bool>());
  EXPECT_NEAR(finish[1]["t"].get<double>(), downs[4]["t"].get<double>() + 2.0, 2.0 / 60.0);
  const testing::Records ended = testing::Events(all, "level_end");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]["result"], "win");
  EXPECT_EQ(ended[0]["money"], 70);
  EXPECT_EQ(ended[0]["frame"], finish[1]["frame"]);
  const testing::Records loads = testing::Events(all, "level_load");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[1]["position"], 1);
  EXPECT_TRUE(start[2]["shown"].get<bool>());
  EXPECT_GE(start[2]["frame"].get<int>(), finish[1]["frame"].get<int>());
  EXPECT_LT(start[2]["t"].get<double>(), finish[1]["t"].get<double>() + 0.5);
}

TEST(ScreensRunTest, TheWheelsButtonStopsTheNeedleAndAFinishedVideoClosesTheLevel) {
  const testing::Records all =
      RunScreens("screens-wheel",
                 "[" + PlayLevel(1) +
                     R"(, {"t": 15, "do": "tap", "x": 540, "y": 1800}, {"t": 19, "do": "quit"}])",
                 "--ads finished");

  const testing::Records wheel = testing::Events(all, "wheel");
  ASSERT_EQ(wheel.size(), 1u);
  const double multiplier = wheel[0]["multiplier"].get<double>();
  EXPECT_GE(multiplier, 2.0);  // the needle swings over sectors of 2 to 5
  EXPECT_EQ(wheel[0]["money"].get<int>(), static_cast<int>(multiplier * 70.0));
  // The wheel's extra goes to the wallet on top of the crusher's 70.
  const testing::Records money = testing::Events(all, "money");
  ASSERT_EQ(money.size(), 2u);
  EXPECT_EQ(money[0]["reason"], "crusher");
  EXPECT_EQ(money[1]["reason"], "wheel");
  EXPECT_EQ(money[1]["delta"].get<int>(), wheel[0]["money"].get<int>() - 70);
  const testing::Records finish = Screen(all, "Finish Screen");
  ASSERT_EQ(finish.size(), 2u);
  EXPECT_FALSE(finish[1]["shown"].get<bool>());
  // The video's result two frames after the tap, then the closing's 2 s.
  EXPECT_NEAR(finish[1]["t"].get<double>(), wheel[0]["t"].get<double>() + 2.0, 4.0 / 60.0);
  const testing::Records ended = testing::Events(all, "level_end");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]["money"], wheel[0]["money"]);
}

}  // namespace
}  // namespace towline::app
