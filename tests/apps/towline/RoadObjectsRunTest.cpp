// The towline binary on the road-objects scene: drive through the speed
// zone, stop by a car until its ring hooks it, drive again faster, stop by
// the next car and press again while its ring fills.
#include <fstream>
#include <string>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

constexpr double kFirstLift = 4.0;
constexpr double kSecondHold = 6.0;
constexpr double kSecondLift = 9.0;

double TopSpeed(const testing::Records& all, double from, double to) {
  double top = 0.0;
  for (const auto& r : testing::Events(all, "truck")) {
    const double t = r["t"].get<double>();
    if (t >= from && t <= to) top = std::max(top, r["speed"].get<double>());
  }
  return top;
}

TEST(RoadObjectsRunTest, TheZoneRaisesTheNextStart) {
  testing::BinaryRun run(TOWLINE_BINARY, "road_objects");
  run.Write("script.json", R"([{"t": 0.2, "do": "down"}, {"t": 4.0, "do": "up"},
                               {"t": 6.0, "do": "down"}, {"t": 9.0, "do": "up"},
                               {"t": 9.5, "do": "down"}, {"t": 10.5, "do": "quit"}])");
  const std::string trace = (run.dir / "out.jsonl").string();
  ASSERT_EQ(run.Run("--headless --scene road_objects --script " +
                    (run.dir / "script.json").string() + " --trace " + trace),
            0)
      << run.Read("err.txt");
  testing::Records all;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));

  // The zone passed in the first drive lifts the top speed from the next
  // start on.
  const double first = TopSpeed(all, 0.0, kFirstLift);
  EXPECT_DOUBLE_EQ(first, 10.0);
  EXPECT_NEAR(TopSpeed(all, kSecondHold, kSecondLift), first * 1.3, 1e-3);
}

}  // namespace
}  // namespace towline::app
