// The towline binary on the traffic scene: the truck drives up to a crossing
// and waits while traffic crosses, held by a red light (red 3 s, green 4 s,
// starting red).
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

TEST(TrafficRunTest, CarsAreSentStopAtRedDriveOnAtGreenAndArePooledAtTheEnd) {
  testing::BinaryRun run(TOWLINE_BINARY, "traffic");
  run.Write("script.json", R"([{"t": 0.2, "do": "down"}, {"t": 3.5, "do": "up"},
                               {"t": 20, "do": "quit"}])");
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
  EXPECT_GE(held, 1);
  // The first car reaches the end of its road and waits in the pool.
  const std::string first = testing::Events(all, "traffic").front()["car"];
  EXPECT_EQ(states[first].back(), "pooled");
}

}  // namespace
}  // namespace towline::app
