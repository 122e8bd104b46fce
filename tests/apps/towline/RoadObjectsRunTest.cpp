// The towline binary on the road-objects scene: drive through the speed
// zone, stop by a car until its ring hooks it, drive again faster, stop by
// the next car and drive off while its ring fills.
#include <fstream>
#include <string>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

constexpr double kFirstLift = 4.0;
constexpr double kSecondHold = 6.0;
constexpr double kSecondLift = 9.0;
constexpr double kPress = 9.5;

double TopSpeed(const testing::Records& all, double from, double to) {
  double top = 0.0;
  for (const auto& r : testing::Events(all, "truck")) {
    const double t = r["t"].get<double>();
    if (t >= from && t <= to) top = std::max(top, r["speed"].get<double>());
  }
  return top;
}

TEST(RoadObjectsRunTest, TheZoneRaisesTheNextStartRingsHookAndAPressCancels) {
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

  const testing::Records rings = testing::Events(all, "ring");
  ASSERT_EQ(rings.size(), 4u) << all.size();
  // The first car's ring: started after the first lift, full one second
  // (fifty physics steps) later.
  EXPECT_EQ(rings[0]["car"], "Car 50");
  EXPECT_EQ(rings[0]["ring"], "Tow Ring");
  EXPECT_EQ(rings[0]["fill"], 0.0);
  EXPECT_GE(rings[0]["t"].get<double>(), kFirstLift);
  EXPECT_EQ(rings[1]["car"], "Car 50");
  EXPECT_EQ(rings[1]["fill"], 1.0);
  // Frames of 1/60 s carry physics steps of 1/50 s: the end lands within
  // two frames of the fiftieth step.
  EXPECT_NEAR(rings[1]["t"].get<double>() - rings[0]["t"].get<double>(), 1.0, 2.0 / 60.0 + 1e-6);
  EXPECT_FALSE(rings[0].contains("full"));
  const testing::Records hooked = testing::Events(all, "car_hooked");
  ASSERT_EQ(hooked.size(), 1u);
  EXPECT_EQ(hooked[0]["car"], "Car 50");
  EXPECT_EQ(hooked[0]["price"], 50);
  EXPECT_EQ(hooked[0]["count"], 1);
  EXPECT_GE(hooked[0]["frame"].get<int>(), rings[1]["frame"].get<int>());
  // The second car's ring, let go half-way by the press.
  EXPECT_EQ(rings[2]["car"], "Car 150");
  EXPECT_EQ(rings[2]["fill"], 0.0);
  EXPECT_EQ(rings[3]["car"], "Car 150");
  EXPECT_GE(rings[3]["t"].get<double>(), kPress);
  EXPECT_LT(rings[3]["t"].get<double>(), kPress + 2.0 / 60.0);
  EXPECT_NEAR(rings[3]["fill"].get<double>(), kPress - kSecondLift, 0.05);
}

}  // namespace
}  // namespace towline::app
