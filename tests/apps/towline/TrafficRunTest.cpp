// The towline binary on the traffic scene: traffic crosses the road in
// waves, held by a red light (red 3 s, green 4 s, starting red). The truck
// stops on the crossing, so the cars let go at the next green run into it
// and are knocked away; then it drives on and the later cars cross, reach
// the end of their road and are sent again.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

TEST(TrafficRunTest, CarsStopAtRedGoAtGreenCrashIntoTheTruckAndArePooledAndSentAgain) {
  testing::BinaryRun run(TOWLINE_BINARY, "traffic");
  run.Write("script.json", R"([{"t": 0.2, "do": "down"}, {"t": 6.45, "do": "up"},
                               {"t": 11.4, "do": "down"}, {"t": 13, "do": "up"},
                               {"t": 30, "do": "quit"}])");
  const std::string trace = (run.dir / "out.jsonl").string();
  ASSERT_EQ(run.Run("--headless --scene traffic --script " + (run.dir / "script.json").string() +
                    " --trace " + trace),
            0)
      << run.Read("err.txt");
  testing::Records all;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));

  // Each car's states in order.
  std::map<std::string, std::vector<std::string>> states;
  std::map<std::string, std::vector<double>> times;
  for (const auto& r : testing::Events(all, "traffic")) {
    states[r["car"]].push_back(r["state"]);
    times[r["car"]].push_back(r["t"].get<double>());
  }
  ASSERT_FALSE(states.empty());
  const testing::Records lights = testing::Events(all, "light");
  ASSERT_GE(lights.size(), 3u);
  for (const auto& light : lights) EXPECT_EQ(light["zone"], "Crossing Red Light");
  EXPECT_NEAR(lights[0]["t"].get<double>(), 3.0, 1.0 / 60.0);
  EXPECT_NEAR(lights[1]["t"].get<double>(), 10.0, 1.0 / 60.0) << "green again after 4 + 3 s";

  int held = 0;
  for (const auto& [car, list] : states) {
    SCOPED_TRACE(car);
    EXPECT_EQ(list.front(), "sent");
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
      if (list[i] != "stop") continue;
      ++held;
      ASSERT_EQ(list[i + 1], "go") << "a stopped car drives on at the next green";
      const double go = times[car][i + 1];
      bool released = false;
      for (const auto& light : lights) {
        released = released ||
                   (std::abs(light["t"].get<double>() - go) < 1e-9 && light["cars"].get<int>() > 0);
      }
      EXPECT_TRUE(released) << "at a release, " << go;
    }
  }
  EXPECT_GE(held, 2);

  // The first car, let go at the first green with a car behind it, runs
  // into the truck standing on the crossing.
  const std::string first = testing::Events(all, "traffic").front()["car"];
  EXPECT_EQ(states[first], (std::vector<std::string>{"sent", "stop", "go", "crashed"}));
  const testing::Records obstacles = testing::Events(all, "obstacle");
  ASSERT_FALSE(obstacles.empty());
  EXPECT_EQ(obstacles[0]["kind"], "traffic");
  EXPECT_EQ(obstacles[0]["crashed"], true);
  EXPECT_EQ(obstacles[0]["t"], times[first].back());
  // A crashed car leaves the zone's list: the next release counts none.
  EXPECT_EQ(lights[2]["cars"], 0);

  // Cars that reach the end of their road go to the pool and are sent
  // again in the order they arrived; crashed ones never come back.
  std::vector<std::string> pooled;
  std::vector<std::string> resent;
  std::map<std::string, int> sends;
  for (const auto& r : testing::Events(all, "traffic")) {
    if (r["state"] == "pooled") pooled.push_back(r["car"]);
    if (r["state"] == "sent" && ++sends[r["car"]] == 2) resent.push_back(r["car"]);
  }
  ASSERT_GE(resent.size(), 2u);
  ASSERT_GE(pooled.size(), resent.size());
  for (std::size_t i = 0; i < resent.size(); ++i) EXPECT_EQ(resent[i], pooled[i]);
  for (const auto& [car, list] : states) {
    const auto crashed = std::find(list.begin(), list.end(), "crashed");
    EXPECT_TRUE(crashed == list.end() || crashed + 1 == list.end()) << car;
  }
}

}  // namespace
}  // namespace towline::app
